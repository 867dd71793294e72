/*
 * Runs AudioManager against a NullAudioEngine, which records what it is asked to play instead of
 * sounding it. The fixture installs that recorder and a temporary resource folder first, because
 * building a manager already reads the stored switch, preloads the effects and may start the
 * music. Tests then drive the manager and read the outcome from two places: the recorder's counts
 * and lists, and the "Sound" entry of the key-value store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/ScratchDataDirectory.h"
#include "audio/AudioManager.h"
#include "engine/media/AudioEngine.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"

namespace {

using engine::NullAudioEngine;

// A manager built afresh for each test, as the first ShareAudioManager() call
// of a run would build it.
class FreshAudioManager : public AudioManager {};

// The files hold only the text "ogg": they have to exist for the path lookup, but nothing here
// decodes them.
const char* const soundFiles[] = {"music.ogg",         "NextGameRound.ogg", "Props_Bomb.ogg", "Props_Paint.ogg",
                                  "Props_Rainbow.ogg", "readygo.ogg",       "pop.ogg",        "combo_3.ogg"};

class AudioManagerTest : public testing::Test {
 protected:
  // Has to finish before a test builds its manager, which looks up files and uses the shared
  // engine at once.
  void SetUp() override {
    for (const char* name : soundFiles) std::ofstream(resources + "/" + name) << "ogg";
    savedRoot = engine::FileUtils::shared().resourceRoot();
    engine::FileUtils::shared().setResourceRoot(resources);
    auto recorder = std::make_unique<NullAudioEngine>();
    // The plain pointer is taken before the move, since ownership then passes to AudioEngine and
    // recorder is left empty.
    audio = recorder.get();
    engine::AudioEngine::setShared(std::move(recorder));
  }
  // The resource root is global, so the saved one is put back before the folder it replaced is
  // deleted.
  void TearDown() override {
    engine::AudioEngine::setShared(nullptr);
    engine::FileUtils::shared().setResourceRoot(savedRoot);
    ScratchDataDirectory::removeTree(resources);
  }
  std::string path(const std::string& name) const { return resources + "/" + name; }
  // An empty optional means the switch was never stored, which differs from a stored "false".
  std::optional<std::string> storedSwitch() { return engine::KeyValueStore::shared().find("Sound"); }

  ScratchDataDirectory data;
  // Made while the fixture is constructed, so the folder exists when SetUp writes into it.
  std::string resources = ScratchDataDirectory::makeTemporaryFolder("starfall-res-");
  std::string savedRoot;
  // Not owned; it points at the recorder currently installed as the shared engine.
  NullAudioEngine* audio = nullptr;
};

TEST_F(AudioManagerTest, FirstRunPreloadsEffectsStartsMusicAndStoresTheSwitch) {
  FreshAudioManager manager;
  EXPECT_TRUE(manager.isMusicOn());
  EXPECT_EQ(storedSwitch(), "true");
  EXPECT_EQ(audio->musicPath(), path("music.ogg"));
  EXPECT_TRUE(audio->isMusicLooping());
  EXPECT_TRUE(manager.isBackgroundMusicPlaying());
  // Compared as a sequence: the file of effect 7 comes first, then those of effects 1 to 6. The
  // music is not among them.
  const std::vector<std::string> preloadOrder = {path("combo_3.ogg"),     path("NextGameRound.ogg"),
                                                 path("Props_Bomb.ogg"),  path("Props_Paint.ogg"),
                                                 path("Props_Rainbow.ogg"), path("readygo.ogg"),
                                                 path("pop.ogg")};
  EXPECT_EQ(audio->preloads(), preloadOrder);
  EXPECT_TRUE(audio->effects().empty());
}

TEST_F(AudioManagerTest, ASwitchStoredOffKeepsEverythingSilent) {
  // Stored before the manager is built, because the constructor is what decides whether music
  // starts.
  engine::KeyValueStore::shared().setBoolForKey("Sound", false);
  FreshAudioManager manager;
  EXPECT_FALSE(manager.isMusicOn());
  EXPECT_FALSE(manager.isBackgroundMusicPlaying());
  manager.playBackgroudMusic();
  // Covers the seven effect ids and one unknown id on either side.
  for (int id = 0; id <= 8; ++id) manager.playEffect(id);
  EXPECT_EQ(audio->musicStartCount(), 0);
  EXPECT_TRUE(audio->effects().empty());
  EXPECT_EQ(storedSwitch(), "false");
}

TEST_F(AudioManagerTest, EffectsPlayTheirFileOnceAtUnitPitchCentreAndFullGain) {
  FreshAudioManager manager;
  const struct {
    int id;
    const char* file;
  } table[] = {{1, "NextGameRound.ogg"}, {2, "Props_Bomb.ogg"}, {3, "Props_Paint.ogg"}, {4, "Props_Rainbow.ogg"},
               {5, "readygo.ogg"},       {6, "pop.ogg"},        {7, "combo_3.ogg"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.id);
    manager.playEffect(row.id);
    // Taking the effects also empties the record, so each round sees only its own.
    auto played = audio->takeEffects();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].path, path(row.file));
    EXPECT_FALSE(played[0].loop);
    EXPECT_EQ(played[0].pitch, 1.0f);
    EXPECT_EQ(played[0].pan, 0.0f);
    EXPECT_EQ(played[0].gain, 1.0f);
  }
  // Ids outside 1 to 7 are ignored rather than played or reported.
  for (int id : {0, 8, -1, 100}) manager.playEffect(id);
  EXPECT_TRUE(audio->effects().empty());
}

TEST_F(AudioManagerTest, TheSwitchStartsAndStopsMusicWithoutRestartingIt) {
  FreshAudioManager manager;
  ASSERT_EQ(audio->musicStartCount(), 1);
  manager.setMusicOn(true);  // already playing: not started again
  EXPECT_EQ(audio->musicStartCount(), 1);

  manager.setMusicOn(false);
  EXPECT_FALSE(manager.isBackgroundMusicPlaying());
  EXPECT_EQ(audio->musicStopCount(), 1);
  EXPECT_EQ(storedSwitch(), "false");
  // The one switch silences effects as well as music.
  manager.playEffect(6);
  EXPECT_TRUE(audio->effects().empty());

  manager.setMusicOn(true);
  EXPECT_TRUE(manager.isBackgroundMusicPlaying());
  EXPECT_EQ(audio->musicStartCount(), 2);
  EXPECT_EQ(storedSwitch(), "true");
}

TEST_F(AudioManagerTest, TheSwitchIsRememberedByTheNextRun) {
  { FreshAudioManager().setMusicOn(false); }
  // Reopening the store makes the next manager depend on what was really saved. The new recorder
  // starts its count at zero, whereas the first manager had already started the music once.
  engine::KeyValueStore::shared().reopen();
  auto next = std::make_unique<NullAudioEngine>();
  audio = next.get();
  engine::AudioEngine::setShared(std::move(next));
  FreshAudioManager nextRun;
  EXPECT_FALSE(nextRun.isMusicOn());
  EXPECT_EQ(audio->musicStartCount(), 0);
}

TEST_F(AudioManagerTest, AFileMissingFromTheResourcesReachesTheEngineByName) {
  // With the file gone the lookup finds no full path, and the bare name is passed on instead of
  // the effect being dropped.
  std::remove(path("pop.ogg").c_str());
  FreshAudioManager manager;
  manager.playEffect(6);
  auto played = audio->takeEffects();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].path, "pop.ogg");
}

TEST_F(AudioManagerTest, ThereIsOneSharedManager) {
  // Only the address is compared, so this holds whichever state the shared manager is in.
  AudioManager* first = AudioManager::ShareAudioManager();
  EXPECT_EQ(AudioManager::ShareAudioManager(), first);
}

}  // namespace
