#pragma once
// The last step of the desktop's mix. SDL_mixer adds every playing sound into
// one 16-bit buffer and saturates what passes full scale, so the mixer is run
// with headroom (each source at half gain) and this limiter restores the
// level: peaks that would pass its ceiling are turned down at once and the
// gain comes back smoothly, instead of the wave being flattened.
//
// Works on interleaved signed 16-bit frames; all channels share one gain, so
// the stereo image does not move. State carries from one buffer to the next.

#include <cstddef>
#include <cstdint>

namespace engine::sdl {

class PeakLimiter {
 public:
  // makeupGain: what the input is multiplied by first (2 undoes a half-gain
  // mix); ceiling: the largest output, as a fraction of full scale;
  // releaseSeconds: how long the gain takes to come most (63 %) of the way back.
  PeakLimiter(int sampleRate, int channels, float makeupGain = 2.0f, float ceiling = 0.97f,
              float releaseSeconds = 0.08f);

  void process(std::int16_t* samples, std::size_t sampleCount);
  float currentGain() const { return gain; }  // 1: not limiting

 private:
  int channels;
  float makeupGain, ceiling, releaseStep;
  float gain = 1.0f;
};

// Installs a limiter as SDL_mixer's post-mix step and halves the music's and
// the channels' gain to give it headroom; false (and nothing changed) when
// the device is not the 16-bit format it handles.
bool installMixLimiter();

}  // namespace engine::sdl
