#pragma once
// The engine's AudioEngine on SDL2_mixer: one music track, effects on free
// mixing channels (more are added when all are busy, up to a limit).
//
// - Decoded effects are kept by path after their first play or preload.
// - Pitch is not supported by the mixer: effects play at their own pitch.
// - A file that cannot be played is reported once in the log; later calls
//   for it stay silent.

struct Mix_Chunk;
struct _Mix_Music;

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/media/AudioEngine.h"

namespace engine::sdl {

class SdlAudioEngine final : public AudioEngine {
 public:
  // Opens the default audio device; nothing (and one log line) when there is
  // none, and the game then runs silent.
  static std::unique_ptr<SdlAudioEngine> open();
  ~SdlAudioEngine() override;

  void preloadEffect(const std::string& path) override;
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData = false) override;
  bool isBackgroundMusicPlaying() const override;
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;

  int channelCount() const { return channels; }

 private:
  SdlAudioEngine() = default;
  Mix_Chunk* effect(const std::string& path);
  void reportOnce(const std::string& path, const char* what);

  std::map<std::string, Mix_Chunk*> effects;  // nullptr: could not be loaded
  _Mix_Music* music = nullptr;
  std::string musicPath;
  std::set<std::string> reported;
  int channels = 0;
  unsigned nextHandle = 1;
};

}  // namespace engine::sdl
