// The painter on corners no target could hold: a runaway particle or a broken
// file must neither crash it nor reach an undefined float-to-int conversion
// (the sanitizer build checks float-cast-overflow).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/raster/SoftwarePainter.h"

namespace {

using namespace engine::raster;

constexpr int kSide = 16;
constexpr std::uint32_t kBackground = 0xFF102030u;

struct Case {
  const char* what;
  float x0, y0, x1, y1, x2, y2;
  float u;  // texture coordinate of every corner
  std::uint8_t alpha;  // corner alpha; below 255 takes the shaded path
  bool coversTarget;
};

TEST(SoftwarePainterTest, CornersFarOutsideOrNotANumberPaintOnlyWhatIsReallyCovered) {
  const float huge = 3e38f, nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"far off to the left", -huge, 0, -huge, 100, -huge / 2, 50, 0.5f, 255, false},
      {"far off below", 0, huge, 100, huge, 50, huge, 0.5f, 255, false},
      {"a corner is NaN", nan, 0, 100, 0, 0, 100, 0.5f, 255, false},
      {"a corner is infinite", -inf, -inf, inf, -inf, 0, inf, 0.5f, 255, false},
      {"a huge triangle around the target", -1e9f, -1e9f, 1e9f, -1e9f, 0, 1e9f, 0.5f, 255, true},
      {"a huge shaded triangle around the target", -1e9f, -1e9f, 1e9f, -1e9f, 0, 1e9f, 0.5f, 128, true},
      {"texture coordinates far outside", -1e9f, -1e9f, 1e9f, -1e9f, 0, 1e9f, 1e30f, 128, true},
      {"texture coordinates not a number", -1e9f, -1e9f, 1e9f, -1e9f, 0, 1e9f, nan, 128, true},
  };
  std::vector<std::uint8_t> rgba(4 * 4 * 4, 255);  // a white 4 x 4 picture
  Picture picture = makePicture(rgba.data(), 4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> pixels(kSide * kSide, kBackground);
    PixelTarget target{pixels.data(), kSide, kSide, kSide};
    Corner corners[3] = {{c.x0, c.y0, c.u, c.u, 255, 255, 255, c.alpha},
                         {c.x1, c.y1, c.u, c.u, 255, 255, 255, c.alpha},
                         {c.x2, c.y2, c.u, c.u, 255, 255, 255, c.alpha}};
    const int indices[3] = {0, 1, 2};
    drawTriangles(target, Clip{0, 0, kSide, kSide}, &picture, corners, indices, 3, Blend::Alpha);
    int changed = 0;
    for (std::uint32_t p : pixels) changed += p != kBackground;
    EXPECT_EQ(changed, c.coversTarget ? kSide * kSide : 0);
  }
}

TEST(SoftwarePainterTest, ARectangleFarOutsideCoversNothing) {
  const float huge = 3e38f;
  Rectangle far{-huge, -huge, -huge / 2, -huge / 2};
  Clip covered = coverage(far);
  EXPECT_LE(covered.x1, covered.x0 + 1);
  EXPECT_LE(covered.x1, 0);
  std::vector<std::uint32_t> pixels(kSide * kSide, kBackground);
  drawRectangle(PixelTarget{pixels.data(), kSide, kSide, kSide}, Clip{0, 0, kSide, kSide}, nullptr, far, Blend::Alpha);
  for (std::uint32_t p : pixels) ASSERT_EQ(p, kBackground);
}

}  // namespace
