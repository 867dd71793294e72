/*
 * Gives access to the one shared audio engine and implements the silent default, which plays
 * nothing but records what it was asked to do so that callers can read it back. SharedService owns
 * the engine and supplies a NullAudioEngine when no other is installed.
 */
#include "engine/media/AudioEngine.h"

#include "base/SharedService.h"

namespace engine {

using SharedAudio = SharedService<AudioEngine, NullAudioEngine>;

AudioEngine& AudioEngine::shared() { return SharedAudio::get(); }
void AudioEngine::setShared(std::unique_ptr<AudioEngine> engine) { SharedAudio::install(std::move(engine)); }
std::unique_ptr<AudioEngine> AudioEngine::takeShared() { return SharedAudio::take(); }

void NullAudioEngine::preloadEffect(const std::string& path) { preloaded.push_back(path); }

void NullAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  music = path;
  musicLoops = loop;
  ++musicStarts;
}

void NullAudioEngine::stopBackgroundMusic(bool) {
  // Only a stop with music set is counted, so two stops in a row add one.
  if (music) ++musicStops;
  music.reset();
}

unsigned NullAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  unsigned handle = nextHandle++;
  // Keeps 0 from being handed out as a handle when the counter wraps round.
  if (nextHandle == 0) nextHandle = 1;
  if (keepsEffects) played.push_back({path, loop, pitch, pan, gain});
  return handle;
}

void NullAudioEngine::setKeepsEffects(bool keeps) {
  keepsEffects = keeps;
  // Swapping with an empty vector gives the memory back as well, which clear need not do.
  if (!keeps) std::vector<Effect>().swap(played);
}

std::vector<NullAudioEngine::Effect> NullAudioEngine::takeEffects() {
  std::vector<Effect> taken;
  taken.swap(played);
  return taken;
}

}  // namespace engine
