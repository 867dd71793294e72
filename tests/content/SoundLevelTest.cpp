// The desktop plays the music and every effect at full gain, added sample by
// sample: the content's levels alone must keep that sum below full scale.
// Decodes the built sounds as the game's mixer hears them.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
// A 16-bit device's largest sample, as a fraction of full scale.
constexpr double kFullScale = 32767.0 / 32768.0;

std::string pathOf(const std::string& name) {
  const char* dir = std::getenv("STARFALL_RESOURCE_DIR");
  return std::string(dir && *dir ? dir : STARFALL_DEFAULT_RESOURCE_DIR) + "/" + name;
}

// One row of samples per channel, in -1..1.
using Sound = std::vector<std::vector<float>>;

std::optional<Sound> decode(const std::string& name) {
  OggVorbis_File file;
  if (ov_fopen(pathOf(name).c_str(), &file) != 0) return std::nullopt;
  int channels = ov_info(&file, -1)->channels;
  Sound sound(static_cast<std::size_t>(channels));
  for (;;) {
    float** block = nullptr;
    int section = 0;
    long count = ov_read_float(&file, &block, 4096, &section);
    if (count < 0) {
      ov_clear(&file);
      return std::nullopt;
    }
    if (count == 0) break;
    for (int c = 0; c < channels; ++c) sound[c].insert(sound[c].end(), block[c], block[c] + count);
  }
  ov_clear(&file);
  return sound;
}

struct Sample {
  std::size_t channel = 0, index = 0;
  float value = 0;
};

Sample loudestSample(const Sound& sound) {
  Sample best;
  for (std::size_t c = 0; c < sound.size(); ++c) {
    for (std::size_t i = 0; i < sound[c].size(); ++i) {
      if (std::fabs(sound[c][i]) > std::fabs(best.value)) best = {c, i, sound[c][i]};
    }
  }
  return best;
}

// The RMS of the loudest 50 ms, channels folded to one, in dBFS.
double loudness(const Sound& sound) {
  std::size_t length = sound[0].size(), window = std::min<std::size_t>(kRate / 20, length);
  std::vector<double> energy(length);
  for (std::size_t i = 0; i < length; ++i) {
    double mono = 0;
    for (const auto& channel : sound) mono += channel[i];
    mono /= static_cast<double>(sound.size());
    energy[i] = mono * mono;
  }
  double sum = 0, loudest = 0;
  for (std::size_t i = 0; i < length; ++i) {
    sum += energy[i];
    if (i >= window) sum -= energy[i - window];
    if (i + 1 >= window) loudest = std::max(loudest, sum / static_cast<double>(window));
  }
  return 10 * std::log10(std::max(loudest, 1e-18));
}

// `effect` started `count` times, `spacing` seconds apart, as one sound.
Sound repeated(const Sound& effect, int count, double spacing) {
  auto step = static_cast<std::size_t>(std::lround(spacing * kRate));
  Sound out(effect.size(), std::vector<float>(effect[0].size() + step * static_cast<std::size_t>(count - 1)));
  for (int k = 0; k < count; ++k) {
    for (std::size_t c = 0; c < effect.size(); ++c) {
      for (std::size_t i = 0; i < effect[c].size(); ++i) out[c][i + step * static_cast<std::size_t>(k)] += effect[c][i];
    }
  }
  return out;
}

// The largest sample of the music plus `effect`, started so that the effect's
// largest sample of the music peak's sign lands on that peak (the worst of
// all starting times); the music loops.
double loudestMix(const Sound& music, const Sound& effect) {
  Sample peak = loudestSample(music);
  float sign = peak.value < 0 ? -1.0f : 1.0f;
  std::size_t aligned = 0;
  float best = -2;
  for (const auto& channel : effect) {
    for (std::size_t i = 0; i < channel.size(); ++i) {
      if (channel[i] * sign > best) best = channel[i] * sign, aligned = i;
    }
  }
  std::size_t length = music[0].size();
  std::size_t start = (peak.index + length * 4 - aligned % length) % length;
  double loudest = 0;
  for (std::size_t c = 0; c < music.size(); ++c) {
    const std::vector<float>& added = effect[std::min(c, effect.size() - 1)];
    for (std::size_t i = 0; i < added.size(); ++i) {
      loudest = std::max(loudest, std::fabs(static_cast<double>(music[c][(start + i) % length]) + added[i]));
    }
  }
  return loudest;
}

const char* const kEffects[] = {"NextGameRound.ogg", "Props_Bomb.ogg", "Props_Paint.ogg", "Props_Rainbow.ogg",
                                "readygo.ogg",       "pop.ogg",        "combo_3.ogg"};

TEST(SoundLevels, NoEffectClipsOverTheMusicAtItsLoudest) {
  auto music = decode("music.ogg");
  ASSERT_TRUE(music && !music->empty() && !(*music)[0].empty());
  struct Case {
    const char* name;
    int count;          // starts of the effect
    double spacing;     // seconds between them
  };
  std::vector<Case> cases;
  for (const char* effect : kEffects) cases.push_back({effect, 1, 0});
  // A removal of ten stars pops one every 0.06 s, each pop still sounding
  // when the next starts.
  cases.push_back({"pop.ogg", 10, 0.06});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.count));
    auto effect = decode(c.name);
    ASSERT_TRUE(effect && !effect->empty() && !(*effect)[0].empty());
    EXPECT_LE(loudestMix(*music, repeated(*effect, c.count, c.spacing)), kFullScale);
  }
}

TEST(SoundLevels, EffectsShareOneLoudness) {
  std::vector<double> levels;
  for (const char* name : kEffects) {
    auto effect = decode(name);
    ASSERT_TRUE(effect && !effect->empty()) << name;
    levels.push_back(loudness(*effect));
  }
  auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LE(*loudest - *quietest, 1.0) << "quietest " << kEffects[quietest - levels.begin()] << " at " << *quietest
                                       << " dBFS, loudest " << kEffects[loudest - levels.begin()] << " at "
                                       << *loudest << " dBFS";
}

TEST(SoundLevels, TheWorstStartOfAnEffectAndOverlappingStartsAreWhatIsMeasured) {
  // In memory: music of 0.1 with one peak of -0.7, and an effect whose
  // peak of the music peak's sign (-0.25) is not its largest sample (0.3).
  Sound music(2, std::vector<float>(1000, 0.1f));
  music[1][600] = -0.7f;
  Sound effect(1, std::vector<float>(50, 0.0f));
  effect[0][10] = 0.3f;
  effect[0][30] = -0.25f;
  EXPECT_NEAR(loudestMix(music, effect), 0.95, 1e-6);
  EXPECT_NEAR(loudestMix(music, repeated(effect, 2, 0.0)), 1.2, 1e-6) << "two starts at once add up";
}

}  // namespace
