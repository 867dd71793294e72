/*
 * Keeps the mixed sound under a ceiling by turning whole frames down instead of cutting their
 * peaks. installMixLimiter hooks one process-wide limiter behind SDL_mixer's mix, and limitMix
 * passes it each finished buffer. The gain carries over from buffer to buffer.
 */
#include "engine/sdl/PeakLimiter.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine::sdl {

PeakLimiter::PeakLimiter(int sampleRate, int channelCount, float makeup, float limit, float releaseSeconds)
    : channels(std::max(1, channelCount)),
      makeupGain(makeup),
      ceiling(std::clamp(limit, 0.01f, 1.0f)),
      releaseStep(1.0f - std::exp(-1.0f / (std::max(1, sampleRate) * std::max(releaseSeconds, 1e-4f)))) {}

void PeakLimiter::process(std::int16_t* samples, std::size_t sampleCount) {
  const float largest = ceiling * 32767.0f;
  for (std::size_t frame = 0; frame + static_cast<std::size_t>(channels) <= sampleCount; frame += channels) {
    float peak = 0;
    for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(samples[frame + c] * makeupGain));
    // With a ceiling of 0.5, a peak of 32767 gives a gain of 0.5; all channels share it, so the
    // stereo balance holds.
    float wanted = peak > largest ? largest / peak : 1.0f;
    // Down at once, so no sample passes the ceiling; back up slowly, so the
    // gain does not follow the wave itself.
    gain = wanted < gain ? wanted : gain + (wanted - gain) * releaseStep;
    for (int c = 0; c < channels; ++c) {
      float out = std::clamp(samples[frame + c] * makeupGain * gain, -largest, largest);
      samples[frame + c] = static_cast<std::int16_t>(std::lround(out));
    }
  }
}

namespace {

std::optional<PeakLimiter> mixLimiter;

void SDLCALL limitMix(void* limiter, Uint8* stream, int length) {
  if (length <= 0) return;
  static_cast<PeakLimiter*>(limiter)->process(reinterpret_cast<std::int16_t*>(stream),
                                              static_cast<std::size_t>(length) / sizeof(std::int16_t));
}

}  // namespace

bool installMixLimiter() {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS) return false;
  // Unhooked first, because emplace destroys the limiter the audio thread may be using.
  Mix_SetPostMix(nullptr, nullptr);
  mixLimiter.emplace(rate, channels);
  Mix_SetPostMix(limitMix, &*mixLimiter);
  // Halved so that two full-scale sounds still fit in 16 bits before the limiter sees their sum.
  Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
  Mix_MasterVolume(MIX_MAX_VOLUME / 2);
  return true;
}

}  // namespace engine::sdl
