#include "engine/sdl/SdlAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/sdl/PeakLimiter.h"

namespace engine::sdl {
namespace {

constexpr int kFirstChannels = 16;
// Seven effects of a fraction of a second each never need more; the limit
// only stops a runaway loop from eating memory.
constexpr int kMostChannels = 64;

// While SDL probes its audio drivers, the sound libraries behind them print
// their own complaints about missing cards straight to standard error; the
// player gets one line from us instead.
class QuietStandardError {
 public:
  QuietStandardError() : saved(::dup(STDERR_FILENO)) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved < 0) return;
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved;
};

// 2048 frames at 44.1 kHz: 46 ms from a tap to its sound, which a player
// does not notice, and the mixing thread wakes 21 times a second, not 43.
constexpr int kDeviceFrames = 2048;

// Opens the device; the reason it could not, or "".
std::string openDevice() {
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SDL_GetError();
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kDeviceFrames) == 0) {
    // Many sounds at once are turned down at full scale, not flattened.
    installMixLimiter();
    return "";
  }
  std::string reason = Mix_GetError();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return reason.empty() ? "unknown error" : reason;
}

SdlAudioEngine* liveEngine = nullptr;

// The mixer keeps its device's id to itself; it is the one device of the
// process that is open.
SDL_AudioDeviceID openedDevice() {
  for (SDL_AudioDeviceID id = 1; id <= 64; ++id) {
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) return id;
  }
  return 0;
}

}  // namespace

SdlAudioEngine::SdlAudioEngine() { liveEngine = this; }

SdlAudioEngine::~SdlAudioEngine() {
  if (liveEngine == this) liveEngine = nullptr;
  if (deviceState != State::Playing) return;
  if (!deviceResting) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (auto& [path, chunk] : effects) {
    if (chunk) Mix_FreeChunk(chunk);
  }
  if (music) Mix_FreeMusic(music);
  if (!deviceResting) Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioEngine::startDeviceOfLiveEngine() {
  if (liveEngine) liveEngine->startDevice();
}

void SdlAudioEngine::settleLiveEngine() {
  if (liveEngine) liveEngine->settleDevice();
}

void SdlAudioEngine::setInBackgroundOfLiveEngine(bool background) {
  if (!liveEngine) return;
  liveEngine->inBackground = background;
  liveEngine->settleDevice();
}

void SdlAudioEngine::settleDevice() {
  if (deviceState != State::Playing || deviceResting) return;
  // A paused device mixes nothing: no music is decoded and no silence is
  // mixed while nothing sounds (sound switched off, the game in the background).
  bool silent = inBackground || (Mix_Playing(-1) == 0 && Mix_PlayingMusic() == 0);
  // With no music asked for (sound switched off) even a paused device's
  // thread would wake for every buffer: the device is closed until a sound
  // is wanted again. Music paused in the background keeps its place instead.
  if (silent && !requestedMusic) {
    restDevice();
    return;
  }
  if (device == 0 || silent == devicePaused) return;
  devicePaused = silent;
  SDL_PauseAudioDevice(device, silent ? 1 : 0);
}

void SdlAudioEngine::restDevice() {
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  if (music) Mix_FreeMusic(music);
  music = nullptr;
  musicPath.clear();
  Mix_CloseAudio();
  device = 0;
  devicePaused = false;
  deviceResting = true;
}

bool SdlAudioEngine::wakeDevice() {
  if (!deviceResting) return true;
  deviceResting = false;
  {
    QuietStandardError quiet;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, kDeviceFrames) != 0) {
      log(LogLevel::Info, "audio", "the audio device did not open again (%s): running silent", Mix_GetError());
      deviceState = State::Silent;
      return false;
    }
    installMixLimiter();
  }
  device = openedDevice();
  channels = Mix_AllocateChannels(channels);
  for (const std::string& path : waitingPreloads) effect(path);
  waitingPreloads.clear();
  return true;
}

void SdlAudioEngine::startDevice() {
  if (deviceState != State::Waiting) return;
  std::string failure = openDevice();
  if (!failure.empty()) {
    log(LogLevel::Info, "audio", "no audio device (%s): running silent", failure.c_str());
    deviceState = State::Silent;
    waitingPreloads.clear();
    return;
  }
  deviceState = State::Playing;
  device = openedDevice();
  channels = Mix_AllocateChannels(kFirstChannels);
  for (const std::string& path : waitingPreloads) effect(path);
  waitingPreloads.clear();
  if (requestedMusic) startMusic(*requestedMusic);
  settleDevice();
}

void SdlAudioEngine::reportOnce(const std::string& path, const char* what) {
  if (reported.insert(path).second) {
    log(LogLevel::Warning, "audio", "cannot %s %s: %s", what, path.c_str(), Mix_GetError());
  }
}

Mix_Chunk* SdlAudioEngine::effect(const std::string& path) {
  auto found = effects.find(path);
  if (found != effects.end()) return found->second;
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk) reportOnce(path, "load the effect");
  effects.emplace(path, chunk);
  return chunk;
}

void SdlAudioEngine::preloadEffect(const std::string& path) {
  if (deviceState == State::Playing && deviceResting) {
    if (!effects.count(path)) waitingPreloads.push_back(path);
  } else if (deviceState == State::Playing) {
    effect(path);
  } else if (deviceState == State::Waiting) {
    waitingPreloads.push_back(path);
  }
}

void SdlAudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  requestedMusic = MusicRequest{path, loop};
  if (deviceState == State::Playing) startMusic(*requestedMusic);
}

void SdlAudioEngine::startMusic(const MusicRequest& request) {
  const std::string& path = request.path;
  bool loop = request.loop;
  if (!wakeDevice()) return;
  Mix_HaltMusic();
  if (!music || musicPath != path) {
    if (music) Mix_FreeMusic(music);
    music = Mix_LoadMUS(path.c_str());
    musicPath = music ? path : std::string();
    if (!music) {
      reportOnce(path, "load the music");
      return;
    }
  }
  if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) reportOnce(path, "play the music");
  settleDevice();
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
  requestedMusic.reset();
  if (deviceState != State::Playing || deviceResting) return;
  Mix_HaltMusic();
  if (releaseData && music) {
    Mix_FreeMusic(music);
    music = nullptr;
    musicPath.clear();
  }
  settleDevice();
}

// Without a device, music counts as playing from the request on, as if it looped.
bool SdlAudioEngine::isBackgroundMusicPlaying() const {
  if (deviceState != State::Playing) return requestedMusic.has_value();
  return music && Mix_PlayingMusic() != 0;
}

unsigned SdlAudioEngine::playEffect(const std::string& path, bool loop, float /*pitch*/, float pan, float gain) {
  if (deviceState != State::Playing || !wakeDevice()) return 0;
  Mix_Chunk* chunk = effect(path);
  if (!chunk) return 0;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0 && channels < kMostChannels) {
    channels = Mix_AllocateChannels(std::min(channels * 2, kMostChannels));
    channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  }
  if (channel < 0) return 0;  // every channel busy: this one is dropped, as on a phone
  float level = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 1.0f;
  Mix_Volume(channel, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
  float side = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
  auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - side)));
  auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + side)));
  Mix_SetPanning(channel, left, right);
  settleDevice();
  if (nextHandle == 0) nextHandle = 1;  // 0 means "not started"
  return nextHandle++;
}

}  // namespace engine::sdl
