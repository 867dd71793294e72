// The chest skeleton is a content file: any text must load or be refused,
// and a loaded skeleton must sample every timeline without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/SkeletonData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto skeleton = engine::spine::parseSkeletonJson(text, 1.0f);
  if (!skeleton) return 0;
  for (const auto& animation : skeleton->animations) {
    for (const auto& timeline : animation.timelines) {
      float a = 0, b = 0;
      for (float t : {-1.0f, 0.0f, animation.duration * 0.5f, animation.duration, animation.duration + 1}) {
        engine::spine::sampleTimeline(timeline, t, a, b);
      }
    }
  }
  (void)skeleton->findBone("root");
  return 0;
}
