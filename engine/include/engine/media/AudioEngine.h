#pragma once
// The audio engine: one background music track and any number of one-shot or
// looping effects. Paths are full paths (the caller resolves content names
// with FileUtils). A file that is missing or cannot be decoded is the
// implementation's to report; callers never check.
//
// The process has one shared engine. Until a backend installs its own (the
// desktop's SDL_mixer engine), it is a NullAudioEngine, which plays nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  static AudioEngine& shared();
  // Installs the process's engine; nullptr puts a fresh NullAudioEngine back.
  static void setShared(std::unique_ptr<AudioEngine> engine);
  // Hands the installed engine over (a fresh NullAudioEngine takes its place),
  // so a host can wrap it.
  static std::unique_ptr<AudioEngine> takeShared();

  // Loads an effect ahead of its first play so that play does not stall.
  virtual void preloadEffect(const std::string& path) = 0;

  // Replaces whatever music is playing.
  virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
  // Stops the music; releaseData also drops the decoded track.
  virtual void stopBackgroundMusic(bool releaseData = false) = 0;
  virtual bool isBackgroundMusicPlaying() const = 0;

  // Starts an effect: pitch 1.0 is unchanged, pan -1 (left) to 1 (right),
  // gain 0 to 1. Returns a handle (never 0) for an effect that was started.
  virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
};

// Plays nothing and remembers what it was asked, for tests and the runner's
// dump. Music "plays" from playBackgroundMusic until stopBackgroundMusic, as if
// it looped (a non-looping track is also kept playing: there is no clock here).
class NullAudioEngine : public AudioEngine {
 public:
  struct Effect {
    std::string path;
    bool loop = false;
    float pitch = 1;
    float pan = 0;
    float gain = 1;
  };

  void preloadEffect(const std::string& path) override;
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData = false) override;
  bool isBackgroundMusicPlaying() const override { return music.has_value(); }
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;

  // Effects started since the last take, oldest first; the list is cleared.
  std::vector<Effect> takeEffects();
  // Whether started effects are remembered (default yes). A host whose
  // records are kept elsewhere turns it off, or a long session grows by every
  // effect it ever played; turning it off drops what is held.
  void setKeepsEffects(bool keeps);
  const std::vector<Effect>& effects() const { return played; }
  // Paths preloaded, in order (repeats included).
  const std::vector<std::string>& preloads() const { return preloaded; }
  // Path of the music playing now, or nothing.
  const std::optional<std::string>& musicPath() const { return music; }
  bool isMusicLooping() const { return music.has_value() && musicLoops; }
  // How often music was started and stopped since this engine was made.
  int musicStartCount() const { return musicStarts; }
  int musicStopCount() const { return musicStops; }

 private:
  std::vector<Effect> played;
  bool keepsEffects = true;
  std::vector<std::string> preloaded;
  std::optional<std::string> music;
  bool musicLoops = false;
  int musicStarts = 0;
  int musicStops = 0;
  unsigned nextHandle = 1;
};

}  // namespace engine
