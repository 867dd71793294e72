// The painter on corners no target could hold: a runaway particle or a broken
// file must neither crash it nor reach an undefined float-to-int conversion
// (the sanitizer build checks float-cast-overflow). And its pixels, whichever
// way a span is split into the pieces it paints at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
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


// A picture with clear margins, opaque middle and soft edges between, the
// kinds of texels the painter's shortcuts tell apart.
Picture softDisc(int side) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      float dx = x + 0.5f - side / 2.0f, dy = y + 0.5f - side / 2.0f;
      float d = std::sqrt(dx * dx + dy * dy) / (side / 2.0f);
      auto a = static_cast<std::uint8_t>(d < 0.5f ? 255 : d < 1 ? 255 * (1 - d) * 2 : 0);
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(40 + 7 * x), static_cast<std::uint8_t>(200 - 5 * y), 90, a});
    }
  }
  return makePicture(rgba.data(), side, side);
}

// An opaque picture whose texels all differ: red and green step by texel.
Picture opaqueRamp(int width, int height, int redStep, int greenStep, std::uint8_t blue) {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) {
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i * redStep), static_cast<std::uint8_t>(i * greenStep), blue, 255});
  }
  return makePicture(rgba.data(), width, height);
}

// Four pixels go at a time where they can, the last few of a span too when
// the pixels after it are being repainted: painted in narrow strips (where
// they cannot) or whole, every pixel comes out the same, and none outside
// a strip is written.
TEST(SoftwarePainterTest, PaintedInStripsOrWholeThePixelsAreTheSame) {
  constexpr int kWide = 61, kHigh = 47;
  Picture disc = softDisc(13);
  std::vector<std::uint8_t> opaqueBytes(9 * 9 * 4, 255);
  for (std::size_t i = 0; i < opaqueBytes.size(); i += 4) opaqueBytes[i] = static_cast<std::uint8_t>(i);
  Picture opaque = makePicture(opaqueBytes.data(), 9, 9);
  // A quad turned by some angle about (cx, cy), half side h.
  auto turned = [](float cx, float cy, float h, float angle, std::uint8_t r, std::uint8_t a) {
    float c = std::cos(angle) * h, s = std::sin(angle) * h;
    std::vector<Corner> corners;
    const float dx[] = {-1, 1, 1, -1}, dy[] = {-1, -1, 1, 1}, u[] = {0, 1, 1, 0}, v[] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
      corners.push_back(Corner{cx + dx[k] * c - dy[k] * s, cy + dx[k] * s + dy[k] * c, u[k], v[k], r, 255, 255, a});
    }
    return corners;
  };
  struct Shape {
    const char* what;
    Picture* picture;
    Blend blend;
    std::vector<Corner> corners;  // a quad; none for the rectangle
    Rectangle rectangle;
  };
  const Shape shapes[] = {
      {"a spark, added", &disc, Blend::Additive, turned(30, 23, 19, 0.4f, 255, 255), {}},
      {"a tinted spark, added", &disc, Blend::Additive, turned(31, 22, 17, 2.2f, 120, 180), {}},
      {"a turned picture over", &disc, Blend::Alpha, turned(29, 24, 21, 0.9f, 255, 255), {}},
      {"a faded turned picture over", &disc, Blend::Alpha, turned(29, 24, 21, 5.1f, 200, 90), {}},
      {"a turned opaque picture copied", &opaque, Blend::Copy, turned(30, 23, 18, 1.3f, 255, 255), {}},
      {"a tinted opaque picture copied", &opaque, Blend::Copy, turned(30, 23, 18, 0.2f, 90, 255), {}},
      {"an enlarged picture over", &disc, Blend::Alpha, {}, {2.5f, 3, 58.3f, 44, 0, 0, 1, 1}},
      {"a shrunk, flipped picture added", &disc, Blend::Additive, {}, {3, 2, 11.6f, 40, 1, 0, 0, 1, 255, 255, 255, 160}},
      {"an enlarged opaque picture copied", &opaque, Blend::Copy, {}, {0.5f, 1, 60, 46.5f, 0, 0, 1, 1}},
  };
  const int indices[] = {0, 1, 2, 0, 2, 3};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    auto paint = [&](std::vector<std::uint32_t>& pixels, const Clip& clip) {
      PixelTarget target{pixels.data(), kWide, kHigh, kWide};
      if (shape.corners.empty()) {
        drawRectangle(target, clip, shape.picture, shape.rectangle, shape.blend);
      } else {
        drawTriangles(target, clip, shape.picture, shape.corners.data(), indices, 6, shape.blend);
      }
    };
    std::vector<std::uint32_t> ground(kWide * kHigh);
    for (std::size_t i = 0; i < ground.size(); ++i) ground[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    std::vector<std::uint32_t> whole = ground;
    paint(whole, Clip{0, 0, kWide, kHigh});
    ASSERT_NE(whole, ground) << "the shape paints something";
    for (int strip : {1, 2, 3, 5, 6, 7}) {
      SCOPED_TRACE("strips " + std::to_string(strip) + " pixels wide");
      std::vector<std::uint32_t> pieces = ground;
      for (int x = 0; x < kWide; x += strip) {
        std::vector<std::uint32_t> before = pieces;
        Clip clip{x, 0, std::min(x + strip, kWide), kHigh};
        paint(pieces, clip);
        int outside = 0;
        for (int y = 0; y < kHigh; ++y) {
          for (int i = 0; i < kWide; ++i) {
            if (i < clip.x0 || i >= clip.x1) outside += pieces[y * kWide + i] != before[y * kWide + i];
          }
        }
        ASSERT_EQ(outside, 0) << "pixels written outside the strip at " << x;
      }
      int differing = 0;
      for (std::size_t i = 0; i < whole.size(); ++i) differing += pieces[i] != whole[i];
      EXPECT_EQ(differing, 0);
    }
  }
}

// An opaque picture enlarged and copied paints each texel row once and copies
// the pixel rows that repeat it; blended over, an opaque picture gives the
// same pixels row by row, so the two must agree everywhere.
TEST(SoftwarePainterTest, AnEnlargedOpaqueCopyRepeatsRowsAsBlendingWouldPaintThem) {
  constexpr int kWide = 57, kHigh = 83;
  Picture opaque = opaqueRamp(13, 9, 5, 11, 77);
  struct Case {
    const char* what;
    Rectangle rectangle;
    Clip clip;
  };
  const Case cases[] = {
      {"enlarged 1.83 times", {0, 0, 13 * 1.83f, 9 * 1.83f, 0, 0, 1, 1}, {0, 0, kWide, kHigh}},
      {"enlarged nine times, clipped from a middle row", {1.5f, 0.25f, 55, 81, 0, 0, 1, 1}, {3, 40, 50, 71}},
      {"flipped upside down", {2, 3, 54, 80, 0, 1, 1, 0}, {0, 0, kWide, kHigh}},
      {"part of the picture", {0, 0, kWide, kHigh, 0.25f, 0.5f, 0.75f, 0.875f}, {0, 0, kWide, kHigh}},
      {"shrunk: no row repeats", {4, 4, 10, 8.5f, 0, 0, 1, 1}, {0, 0, kWide, kHigh}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> copied(kWide * kHigh, kBackground), blended(kWide * kHigh, kBackground);
    drawRectangle(PixelTarget{copied.data(), kWide, kHigh, kWide}, c.clip, &opaque, c.rectangle, Blend::Copy);
    drawRectangle(PixelTarget{blended.data(), kWide, kHigh, kWide}, c.clip, &opaque, c.rectangle, Blend::Alpha);
    int differing = 0, painted = 0;
    for (int i = 0; i < kWide * kHigh; ++i) {
      differing += copied[i] != blended[i];
      painted += copied[i] != kBackground;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(painted, 0);
  }
}

// An upright picture (a skeleton's parts, a label's digits) takes a shortcut
// through its texel columns under alpha and additive blending; a copy takes
// the general path. Over an opaque picture the blends agree, so every pixel
// must too: enlarged, shrunk, flipped, part of the picture, clipped.
TEST(SoftwarePainterTest, AnUprightPictureShowsTheTexelsOfTheGeneralPath) {
  constexpr int kWide = 53, kHigh = 41;
  Picture opaque = opaqueRamp(11, 7, 3, 7, 200);
  struct Case {
    const char* what;
    float x0, y0, x1, y1, u0, v0, u1, v1;
    std::uint8_t r;
    Clip clip;
  };
  const Case cases[] = {
      {"enlarged", 2.3f, 1.7f, 50.1f, 39.2f, 0, 0, 1, 1, 255, {0, 0, kWide, kHigh}},
      {"shrunk", 4, 3, 9.5f, 7.25f, 0, 0, 1, 1, 255, {0, 0, kWide, kHigh}},
      {"flipped both ways", 1, 2, 47.7f, 33, 1, 1, 0, 0, 255, {0, 0, kWide, kHigh}},
      {"a part of the picture, tinted", 0.5f, 0.5f, 52, 40, 0.2f, 0.3f, 0.7f, 0.9f, 120, {0, 0, kWide, kHigh}},
      {"clipped to a strip", 2.3f, 1.7f, 50.1f, 39.2f, 0, 0, 1, 1, 255, {17, 5, 22, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Corner corners[4] = {{c.x0, c.y0, c.u0, c.v0, c.r, 255, 255, 255},
                         {c.x1, c.y0, c.u1, c.v0, c.r, 255, 255, 255},
                         {c.x1, c.y1, c.u1, c.v1, c.r, 255, 255, 255},
                         {c.x0, c.y1, c.u0, c.v1, c.r, 255, 255, 255}};
    const int indices[] = {0, 1, 2, 0, 2, 3};
    std::vector<std::uint32_t> copied(kWide * kHigh, kBackground), blended(kWide * kHigh, kBackground),
        added(kWide * kHigh, 0xFF000000u);
    drawTriangles(PixelTarget{copied.data(), kWide, kHigh, kWide}, c.clip, &opaque, corners, indices, 6, Blend::Copy);
    drawTriangles(PixelTarget{blended.data(), kWide, kHigh, kWide}, c.clip, &opaque, corners, indices, 6, Blend::Alpha);
    // Added to black, an opaque picture is the picture too.
    drawTriangles(PixelTarget{added.data(), kWide, kHigh, kWide}, c.clip, &opaque, corners, indices, 6, Blend::Additive);
    int differing = 0, differingAdded = 0, painted = 0;
    for (int i = 0; i < kWide * kHigh; ++i) {
      differing += blended[i] != copied[i];
      painted += copied[i] != kBackground;
      if (copied[i] != kBackground) differingAdded += added[i] != copied[i];
    }
    EXPECT_GT(painted, 0);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(differingAdded, 0);
  }
}

}  // namespace
