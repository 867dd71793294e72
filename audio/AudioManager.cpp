/*
 * Keeps one switch in step with the music and the stored setting, and lets effects through only
 * while it is on. Names go through resolve on preload and on play alike, so both ask the audio
 * engine for a path found the same way. Construction preloads first and then applies the stored
 * switch, which may start the music.
 */
#include "audio/AudioManager.h"

#include <iterator>
#include <string>

#include "engine/media/AudioEngine.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/KeyValueStore.h"

namespace {

constexpr const char* soundKey = "Sound";
constexpr const char* musicFile = "music.ogg";

// Index = effect id - 1.
constexpr const char* effectFiles[] = {
    "NextGameRound.ogg", "Props_Bomb.ogg", "Props_Paint.ogg", "Props_Rainbow.ogg",
    "readygo.ogg",       "pop.ogg",        "combo_3.ogg",
};
constexpr int effectCount = static_cast<int>(std::size(effectFiles));

// Preloaded in this order at start-up.
constexpr const char* preloadOrder[] = {
    "combo_3.ogg", "NextGameRound.ogg", "Props_Bomb.ogg", "Props_Paint.ogg",
    "Props_Rainbow.ogg", "readygo.ogg", "pop.ogg",
};

// A file the lookup cannot find keeps its bare name, so the audio engine's
// own report names the file that is missing.
std::string resolve(const char* name) {
  std::string path = engine::FileUtils::shared().fullPathForFilename(name);
  return path.empty() ? name : path;
}

}  // namespace

AudioManager* AudioManager::m_AudioManager = nullptr;

AudioManager* AudioManager::ShareAudioManager() {
  if (!m_AudioManager) m_AudioManager = new AudioManager();
  return m_AudioManager;
}

AudioManager::AudioManager() {
  for (const char* name : preloadOrder) engine::AudioEngine::shared().preloadEffect(resolve(name));
  // Goes through the setter so that the stored value also starts the music; with nothing stored
  // yet, this writes the default true to the store.
  setMusicOn(engine::KeyValueStore::shared().getBoolForKey(soundKey, true));
}

void AudioManager::setMusicOn(bool on) {
  // Set before the music is touched: playBackgroudMusic does nothing while musicOn is still false.
  musicOn = on;
  if (!on && isBackgroundMusicPlaying()) stopBackgroundMusic();
  if (on && !isBackgroundMusicPlaying()) playBackgroudMusic();
  engine::KeyValueStore::shared().setBoolForKey(soundKey, on);
}

bool AudioManager::isMusicOn() { return musicOn; }

void AudioManager::playBackgroudMusic() {
  if (musicOn) engine::AudioEngine::shared().playBackgroundMusic(resolve(musicFile), true);
}

void AudioManager::stopBackgroundMusic() { engine::AudioEngine::shared().stopBackgroundMusic(false); }

bool AudioManager::isBackgroundMusicPlaying() { return engine::AudioEngine::shared().isBackgroundMusicPlaying(); }

void AudioManager::playEffect(int id) {
  if (!musicOn) return;
  // Ids start at 1, so id 7 plays effectFiles[6]; 0 and 8 are turned away before the array is
  // indexed.
  if (id < 1 || id > effectCount) return;
  engine::AudioEngine::shared().playEffect(resolve(effectFiles[id - 1]), false, 1.0f, 0.0f, 1.0f);
}
