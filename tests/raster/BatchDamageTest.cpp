// A batch of many small pictures in one draw call (a burst's sparks) that
// changes between frames: what the rasteriser repaints is the places of its
// pictures, before and after, not the box around all of them, and the
// picture is still the one a full repaint gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/raster/RasterRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "RepaintCheck.h"
#include "support/TestSupport.h"

namespace {

using engine::BlendMode;
using engine::Color4B;
using engine::Texture;
using engine::Vertex;
using engine::raster::PixelRect;
using engine::raster::PixelTarget;
using engine::raster::RasterRenderer;

constexpr int kSide = 320;
using raster_test::inside;
using raster_test::kUntouched;

constexpr float kQuad = 6;  // design units a side

engine::RefPtr<Texture> solid(int side, Color4B colour) {
  engine::Image image{side, side, {}};
  for (int i = 0; i < side * side; ++i) image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
  return engine::RefPtr<Texture>(Texture::createFromImage(image));
}

struct Spot {
  float x, y;  // lower left corner, design units
};

class BatchDamageTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ground = solid(4, Color4B{30, 40, 90, 255});
    spark = solid(4, Color4B{250, 200, 60, 200});
  }
  void TearDown() override {
    ground = spark = engine::RefPtr<Texture>();
    EngineTest::TearDown();
  }

  // The ground under everything, then the batch: one draw call of a quad at each spot.
  const std::vector<PixelRect>& draw(RasterRenderer& renderer, std::vector<std::uint32_t>& pixels,
                                     const std::vector<Spot>& spots, bool full) {
    renderer.beginFrame(fit, PixelTarget{pixels.data(), kSide, kSide, kSide}, full);
    quads(renderer, ground.get(), {{0, 0}}, kSide, BlendMode::Alpha);
    quads(renderer, spark.get(), spots, kQuad, BlendMode::Additive);
    return renderer.endFrame();
  }

  static void quads(RasterRenderer& renderer, Texture* texture, const std::vector<Spot>& spots, float side,
                    BlendMode blend) {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    for (const Spot& s : spots) {
      auto first = static_cast<std::uint16_t>(vertices.size());
      Color4B white{255, 255, 255, 255};
      vertices.push_back(Vertex{s.x, s.y, 0, 1, white});
      vertices.push_back(Vertex{s.x + side, s.y, 1, 1, white});
      vertices.push_back(Vertex{s.x + side, s.y + side, 1, 0, white});
      vertices.push_back(Vertex{s.x, s.y + side, 0, 0, white});
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(first + k));
    }
    renderer.drawTriangles(texture, vertices.data(), vertices.size(), indices.data(), indices.size(), blend);
  }

  engine::RefPtr<Texture> ground, spark;
  engine::raster::FrameFit fit = engine::raster::fitFrame(engine::Size(kSide, kSide), 1, kSide, kSide);
};

// Spots spread over the whole picture, every one some way from the others.
std::vector<Spot> spread(int count, float shift) {
  std::vector<Spot> spots;
  for (int i = 0; i < count; ++i) {
    spots.push_back(Spot{static_cast<float>(20 + (i * 53) % 280) + shift, static_cast<float>(20 + (i * 97) % 280)});
  }
  return spots;
}

TEST_F(BatchDamageTest, OnlyThePlacesOfTheBatchsPicturesAreRepaintedAndThePictureIsAFullRepaints) {
  struct Case {
    const char* what;
    std::vector<Spot> before, after;
  };
  std::vector<Spot> fewer = spread(6, 0);
  fewer.pop_back();
  const Case cases[] = {
      {"every spark moves a little", spread(6, 0), spread(6, 2)},
      {"a spark goes out", spread(6, 0), fewer},
      {"a spark is born", fewer, spread(6, 0)},
      {"more sparks than the repaint keeps rectangles", spread(60, 0), spread(60, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RasterRenderer renderer;
    std::vector<std::uint32_t> pixels(kSide * kSide);
    draw(renderer, pixels, c.before, true);
    std::fill(pixels.begin(), pixels.end(), kUntouched);
    std::vector<PixelRect> changed = draw(renderer, pixels, c.after, false);

    RasterRenderer reference;
    std::vector<std::uint32_t> expected(kSide * kSide);
    draw(reference, expected, c.after, true);
    std::size_t area = 0;
    for (const PixelRect& r : changed) area += static_cast<std::size_t>(r.width) * r.height;
    raster_test::RepaintFaults faults = raster_test::repaintFaults(
        changed, kSide, kSide, [&](int x, int y) { return pixels[y * kSide + x]; }, expected);
    EXPECT_EQ(faults.wrongInside, 0u);
    EXPECT_EQ(faults.writtenOutside, 0u);
    // Far less than the box around the whole batch, before and after; more
    // sparks than the repaint keeps rectangles for may take the whole picture.
    if (c.before.size() < 20) {
      float left = kSide, right = 0, bottom = kSide, top = 0;
      for (const std::vector<Spot>* spots : {&c.before, &c.after}) {
        for (const Spot& s : *spots) {
          left = std::min(left, s.x), right = std::max(right, s.x + kQuad);
          bottom = std::min(bottom, s.y), top = std::max(top, s.y + kQuad);
        }
      }
      EXPECT_LT(area, static_cast<std::size_t>((right - left) * (top - bottom) / 4));
    }
    for (const Spot& s : c.after) {
      // The spark's middle, in target pixels (y down).
      int x = static_cast<int>(s.x + kQuad / 2), y = kSide - static_cast<int>(s.y + kQuad / 2);
      EXPECT_TRUE(inside(changed, x, y)) << "a spark at " << s.x << ", " << s.y;
    }
  }
}

}  // namespace
