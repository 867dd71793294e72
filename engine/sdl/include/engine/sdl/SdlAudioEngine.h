#pragma once
// The engine's AudioEngine on SDL2_mixer: one music track, effects on free
// mixing channels (more are added when all are busy, up to a limit).
//
// - The device is opened by startDevice(), not when the engine is made: a
//   window shows its first frame first (probing the sound drivers can take a
//   tenth of a second). Until then music asked for is remembered and starts
//   with the device, and effects are dropped.
// - With no device the engine stays silent and says so once in the log.
// - The device is paused while nothing sounds and while the game is in the
//   background, so that an idle game mixes nothing, and closed while no music
//   is asked for either (sound switched off) until a sound is wanted again;
//   settleLiveEngine() notices an effect or track that has ended.
// - Decoded effects are kept by path after their first play or preload.
// - Pitch is not supported by the mixer: effects play at their own pitch.
// - A file that cannot be played is reported once in the log; later calls
//   for it stay silent.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/media/AudioEngine.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine::sdl {

class SdlAudioEngine final : public AudioEngine {
 public:
  SdlAudioEngine();
  ~SdlAudioEngine() override;
  SdlAudioEngine(const SdlAudioEngine&) = delete;
  SdlAudioEngine& operator=(const SdlAudioEngine&) = delete;

  // Opens the default audio device (once; later calls do nothing).
  void startDevice();
  // startDevice() of the engine that exists now, if any: the backend installs
  // the engine but the shared slot (or a wrapper) owns it.
  static void startDeviceOfLiveEngine();
  // Pauses or resumes the live engine's device for what sounds now; a host
  // calls it each frame (cheap), so that the end of the last sound is seen.
  static void settleLiveEngine();
  // A game in the background sounds nothing until it comes back.
  static void setInBackgroundOfLiveEngine(bool background);

  enum class State { Waiting, Playing, Silent };

  void preloadEffect(const std::string& path) override;
  void playBackgroundMusic(const std::string& path, bool loop) override;
  void stopBackgroundMusic(bool releaseData = false) override;
  bool isBackgroundMusicPlaying() const override;
  unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;

 private:
  struct MusicRequest {
    std::string path;
    bool loop = true;
  };
  Mix_Chunk* effect(const std::string& path);
  void reportOnce(const std::string& path, const char* what);
  void startMusic(const MusicRequest& request);
  void settleDevice();
  void restDevice();
  // Opens the device again after restDevice(); false when it will not.
  bool wakeDevice();

  State deviceState = State::Waiting;
  std::optional<MusicRequest> requestedMusic;  // what plays, or would play with a device
  std::vector<std::string> waitingPreloads;
  std::map<std::string, Mix_Chunk*> effects;  // nullptr: could not be loaded
  _Mix_Music* music = nullptr;
  std::string musicPath;
  std::set<std::string> reported;
  int channels = 0;
  unsigned nextHandle = 1;
  unsigned device = 0;  // the SDL device the mixer opened; 0 before
  bool devicePaused = false;
  bool deviceResting = false;  // closed by restDevice() until wakeDevice()
  bool inBackground = false;
};

}  // namespace engine::sdl
