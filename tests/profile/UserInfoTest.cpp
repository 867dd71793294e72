/*
 * Tests the player's profile, a single shared object whose getters and setters go straight through
 * to the encrypted key-value store. Each test gets a scratch data directory, but the object itself
 * lives on between tests, so SetUp resets its scene pointer and the recorded bridge calls. The
 * change methods replace a value, while addDiamond reads, adds, stores and announces a gain.
 * Entries are checked both through the getters and in their stored form.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/KeyValueStore.h"
#include "profile/MyStringTransform.h"
#include "profile/UserInfo.h"
#include "support/RecordingBridge.h"
#include "support/ScratchDataDirectory.h"

namespace {

class UserInfoTest : public testing::Test {
 protected:
  void SetUp() override {
    RecordingBridge::clear();
    // The pointer is a plain member of the shared object, not a stored item, so a new data
    // directory does not reset it.
    profile->runScene = nullptr;
  }
  std::size_t storedEntries() { return engine::KeyValueStore::shared().entries().size(); }

  ScratchDataDirectory data;
  UserInfo* profile = UserInfo::sharedUserInfo();
};

TEST_F(UserInfoTest, IsOneProfileWithNoRunSceneAtFirst) {
  EXPECT_EQ(UserInfo::sharedUserInfo(), profile);
  EXPECT_EQ(profile->runScene, nullptr);
}

TEST_F(UserInfoTest, AFreshPlayerHasNoDiamondsAndOneOfEachProp) {
  EXPECT_EQ(profile->getDiamond(), 0);
  EXPECT_EQ(profile->getLeavel(), 0u);
  EXPECT_EQ(profile->getScore(), 0u);
  EXPECT_EQ(profile->getPointScore(), 0u);
  EXPECT_EQ(profile->getHighestScore(), 0u);
  EXPECT_EQ(profile->getDay(), 0);
  EXPECT_EQ(profile->getMonth(), 0);
  EXPECT_EQ(profile->getContinuation(), 0);
  EXPECT_FALSE(profile->getZP());
  // Has to be checked before the first prop is read, because that read does write.
  EXPECT_EQ(storedEntries(), 0u) << "reading a missing item writes nothing";

  EXPECT_EQ(profile->getBomb(), 1);
  EXPECT_EQ(storedEntries(), 3u) << "the first prop read stocks all three";
  EXPECT_EQ(profile->getPaint(), 1);
  EXPECT_EQ(profile->getRainBow(), 1);
}

// Each item under its own entry name: a setter writes exactly that entry and
// its getter reads it back.
TEST_F(UserInfoTest, EverySetterWritesItsOwnEntryAsAnAbsoluteValue) {
  const struct {
    const char* entryName;
    std::function<void(UserInfo*)> set;  // sets 42
    // Wide enough for both the signed and the unsigned 32-bit items, so one table can hold them
    // all.
    std::function<long long(UserInfo*)> get;
  } items[] = {
      {"Diamond", [](UserInfo* u) { u->changeDiamond(42); }, [](UserInfo* u) { return u->getDiamond(); }},
      {"BombNumber", [](UserInfo* u) { u->changeBomb(42); }, [](UserInfo* u) { return u->getBomb(); }},
      {"PaintNumber", [](UserInfo* u) { u->changePaint(42); }, [](UserInfo* u) { return u->getPaint(); }},
      {"RainbowNumber", [](UserInfo* u) { u->changeRainBow(42); }, [](UserInfo* u) { return u->getRainBow(); }},
      {"HighScore", [](UserInfo* u) { u->changeHighestScore(42); },
       [](UserInfo* u) { return static_cast<long long>(u->getHighestScore()); }},
      {"Score", [](UserInfo* u) { u->changeScore(42); }, [](UserInfo* u) { return static_cast<long long>(u->getScore()); }},
      {"PointScore", [](UserInfo* u) { u->changePointScore(42); },
       [](UserInfo* u) { return static_cast<long long>(u->getPointScore()); }},
      {"Leavel", [](UserInfo* u) { u->changeLeavel(42); }, [](UserInfo* u) { return static_cast<long long>(u->getLeavel()); }},
      {"Continue", [](UserInfo* u) { u->changecontinuation(42); }, [](UserInfo* u) { return u->getContinuation(); }},
      {"Day", [](UserInfo* u) { u->changeDay(42); }, [](UserInfo* u) { return u->getDay(); }},
      {"Month", [](UserInfo* u) { u->changeMonth(42); }, [](UserInfo* u) { return u->getMonth(); }},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.entryName);
    // Starts from an empty store, so the count of one below shows that the setter touched no other
    // entry.
    ScratchDataDirectory fresh;
    item.set(profile);
    auto entries = engine::KeyValueStore::shared().entries();
    ASSERT_EQ(entries.size(), 1u);
    // Comparing key and value with their stored forms catches a setter and getter that agree with
    // each other but use the wrong entry.
    EXPECT_EQ(entries[0].first, MyStringTransform::storedKeyFor(item.entryName));
    EXPECT_EQ(entries[0].second, MyStringTransform::storedValueFor(42));
    // Sets 42 again: a setter that added would now read 84.
    item.set(profile);
    EXPECT_EQ(item.get(profile), 42) << "a second set replaces, it does not add";
  }
}

TEST_F(UserInfoTest, UnsignedItemsComeBackAsTheSame32Bits) {
  // Stored as the signed text -1294967296, which is 3000000000 - 4294967296. The getter has to
  // come back through 32 unsigned bits; widening the negative number directly to a 64-bit unsigned
  // long would give a huge value.
  profile->changeScore(3000000000UL);
  profile->changeHighestScore(4294967295UL);
  profile->changePointScore(2147483648UL);
  profile->changeLeavel(4000000000u);
  EXPECT_EQ(profile->getScore(), 3000000000UL);
  EXPECT_EQ(profile->getHighestScore(), 4294967295UL);
  EXPECT_EQ(profile->getPointScore(), 2147483648UL);
  EXPECT_EQ(profile->getLeavel(), 4000000000u);
}

TEST_F(UserInfoTest, AddDiamondAddsASignedAmountAndAnnouncesGainsOnly) {
  const struct {
    // The balance before the call; the toast names the amount added, not the new balance, so 10 +
    // 5 announces 5.
    int stored;
    int amount;
    int balance;
    std::vector<std::string> toasts;
  } cases[] = {
      {10, 5, 15, {"成功获得5颗星钻"}},
      {20, -15, 5, {}},
      {7, 0, 7, {}},
      {0, 100, 100, {"成功获得100颗星钻"}},
      {3, -10, -7, {}},                        // no clamp at zero
      {INT_MAX, 1, INT_MIN, {"成功获得1颗星钻"}},  // 32-bit wrap-around
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.amount));
    RecordingBridge::clear();
    // Sets the starting balance without a toast, so a recorded toast can come from addDiamond
    // alone.
    profile->changeDiamond(c.stored);
    profile->addDiamond(c.amount);
    // Negative results are kept as they are: 3 - 10 gives -7. At the top, 2147483647 + 1 must wrap
    // to -2147483648, which plain signed addition does not guarantee in C++.
    EXPECT_EQ(profile->getDiamond(), c.balance);
    EXPECT_EQ(RecordingBridge::toasts(), c.toasts);
    // Toasts are recorded apart from events, and changing the balance must send none of the
    // latter.
    EXPECT_TRUE(RecordingBridge::events().empty());
  }
}

// With no scene set, storing a balance must still work, must keep a negative value and must stay
// silent.
TEST_F(UserInfoTest, ChangeDiamondStoresAnyValueWithoutARunScene) {
  profile->changeDiamond(-3);
  EXPECT_EQ(profile->getDiamond(), -3);
  EXPECT_TRUE(RecordingBridge::toasts().empty());
}

TEST_F(UserInfoTest, TheWheelFlagIsStoredAsOneOrZero) {
  profile->setZP(true);
  EXPECT_TRUE(profile->getZP());
  EXPECT_EQ(MyStringTransform::readInfoWithKey("DZP_INITED"), 1);
  // Clearing the flag writes a 0, which reads the same as a missing entry.
  profile->setZP(false);
  EXPECT_FALSE(profile->getZP());
  EXPECT_EQ(MyStringTransform::readInfoWithKey("DZP_INITED"), 0);
  // Goes around setZP to store a number it does not write itself; a simple non-zero test in getZP
  // would take 2 for true.
  MyStringTransform::saveInfo(2, "DZP_INITED");
  EXPECT_FALSE(profile->getZP()) << "only exactly 1 means spun";
}

TEST_F(UserInfoTest, NothingIsCachedBetweenCalls) {
  profile->changeDiamond(9);
  // Another writer (a second profile, a restored backup) changes the store.
  MyStringTransform::saveInfo(4, "Diamond");
  EXPECT_EQ(profile->getDiamond(), 4);
  // After reopening, the 4 must come from what was saved to storage, so the write has to have
  // reached it by then.
  engine::KeyValueStore::shared().reopen();
  EXPECT_EQ(profile->getDiamond(), 4);
}

}  // namespace
