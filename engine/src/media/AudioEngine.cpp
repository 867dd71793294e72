#include "engine/media/AudioEngine.h"

namespace engine {
namespace {

std::unique_ptr<AudioEngine>& sharedEngine() {
  static std::unique_ptr<AudioEngine> engine = std::make_unique<NullAudioEngine>();
  return engine;
}

}  // namespace

AudioEngine& AudioEngine::shared() { return *sharedEngine(); }

void AudioEngine::setShared(std::unique_ptr<AudioEngine> engine) {
  sharedEngine() = engine ? std::move(engine) : std::make_unique<NullAudioEngine>();
}

std::unique_ptr<AudioEngine> AudioEngine::takeShared() {
  std::unique_ptr<AudioEngine> taken = std::move(sharedEngine());
  sharedEngine() = std::make_unique<NullAudioEngine>();
  return taken;
}

void NullAudioEngine::preloadEffect(const std::string& path) { preloaded.push_back(path); }

void NullAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  music = path;
  musicLoops = loop;
  ++musicStarts;
}

void NullAudioEngine::stopBackgroundMusic(bool) {
  if (music) ++musicStops;
  music.reset();
}

unsigned NullAudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
  unsigned handle = nextHandle++;
  if (nextHandle == 0) nextHandle = 1;
  if (keepsEffects) played.push_back({path, loop, pitch, pan, gain, handle});
  return handle;
}

void NullAudioEngine::setKeepsEffects(bool keeps) {
  keepsEffects = keeps;
  if (!keeps) std::vector<Effect>().swap(played);
}

std::vector<NullAudioEngine::Effect> NullAudioEngine::takeEffects() {
  std::vector<Effect> taken;
  taken.swap(played);
  return taken;
}

}  // namespace engine
