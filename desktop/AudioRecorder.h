#pragma once
// Passes every request on to the real audio engine and remembers what the
// game asked to hear, for the runner's dump.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/AudioEngine.h"

namespace desktop {

class AudioRecorder : public engine::AudioEngine {
 public:
  explicit AudioRecorder(std::unique_ptr<engine::AudioEngine> inner) : inner(std::move(inner)) {}

  void preloadEffect(const std::string& path) override { inner->preloadEffect(path); }
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData) override;
  bool isBackgroundMusicPlaying() const override { return inner->isBackgroundMusicPlaying(); }
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;

  // File names (without folders) of the effects started since the last call.
  std::vector<std::string> takeEffects();
  // File name of the music the game last started and has not stopped.
  const std::optional<std::string>& music() const { return musicName; }

 private:
  std::unique_ptr<engine::AudioEngine> inner;
  std::vector<std::string> effects;
  std::optional<std::string> musicName;
};

// Wraps the installed audio engine in a recorder; returns the recorder.
AudioRecorder& installAudioRecorder();

}  // namespace desktop
