/*
 * Checks the JSON dump of the player's profile against what was stored and played just before it.
 * Each test gets its own scratch data directory and a new null audio engine with the recorder
 * installed, then works on the shared profile, store or audio engine and parses a new dump. Taking
 * a dump empties the recorded list of effects, so the number and order of dump() calls matter.
 */
#include <gtest/gtest.h>

#include <memory>

#include "desktop/AudioRecorder.h"
#include "desktop/Dump.h"
#include "engine/media/AudioEngine.h"
#include "engine/storage/KeyValueStore.h"
#include "profile/UserInfo.h"
#include "support/ScratchDataDirectory.h"

namespace {

using desktop::Json;

class ProfileDumpTest : public testing::Test {
 protected:
  void SetUp() override {
    engine::AudioEngine::setShared(std::make_unique<engine::NullAudioEngine>());
    desktop::installAudioRecorder();
  }
  void TearDown() override { engine::AudioEngine::setShared(nullptr); }
  Json dump() { return Json::parse(desktop::dumpLine()); }

  ScratchDataDirectory data;
  engine::AudioEngine& audio() { return engine::AudioEngine::shared(); }
};

TEST_F(ProfileDumpTest, AFreshStoreShowsNullsAndStaysEmpty) {
  // The second round would show any default that the first dump had written into the store.
  for (int round = 0; round < 2; ++round) {
    Json store = dump()["store"];
    ASSERT_EQ(store.size(), 14u);
    for (const auto& [name, value] : store.items()) EXPECT_TRUE(value.is_null()) << name;
  }
  EXPECT_TRUE(engine::KeyValueStore::shared().entries().empty()) << "the dump wrote a default";
}

TEST_F(ProfileDumpTest, StoredEntriesAreShownDecodedAndUnsignedWhereTheyAreRead) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  profile->changeDiamond(-3);
  profile->changePaint(0);
  // 3000000000 is above 2147483647, so a score decoded as a signed 32-bit number would come out as
  // -1294967296.
  profile->changeScore(3000000000UL);
  profile->changeLeavel(4u);
  profile->changeYear(2025);
  profile->setZP(true);
  engine::KeyValueStore::shared().setBoolForKey("Sound", false);

  Json store = dump()["store"];
  EXPECT_EQ(store["Diamond"], -3);
  EXPECT_EQ(store["PaintNumber"], 0);
  EXPECT_TRUE(store["BombNumber"].is_null()) << "reading one prop count did not stock the others";
  EXPECT_EQ(store["Score"], 3000000000u);
  EXPECT_EQ(store["Leavel"], 4);
  EXPECT_EQ(store["Year"], 2025);
  EXPECT_TRUE(store["Month"].is_null());
  EXPECT_EQ(store["DZP_INITED"], 1);
  EXPECT_EQ(store["Sound"], false);

  engine::KeyValueStore::shared().setStringForKey("Sound", "maybe");
  EXPECT_EQ(dump()["store"]["Sound"], "maybe") << "a damaged switch is shown as it is";
}

TEST_F(ProfileDumpTest, EffectsAreThoseSinceThePreviousDumpAndMusicIsWhatPlaysNow) {
  audio().playBackgroundMusic("/res/music.ogg", true);
  audio().playEffect("/res/pop.ogg", false, 1, 0, 1);
  audio().playEffect("/res/combo_3.ogg", false, 1, 0, 1);
  Json first = dump();
  EXPECT_EQ(first["effects"], Json::array({"pop.ogg", "combo_3.ogg"}));
  EXPECT_EQ(first["music"], "music.ogg");

  audio().stopBackgroundMusic();
  // The first dump used up both effects, so this one has an empty array, while stopped music is
  // null.
  Json second = dump();
  EXPECT_EQ(second["effects"], Json::array());
  EXPECT_TRUE(second["music"].is_null());
}

}  // namespace
