// The rasteriser's renderer on plain pixel buffers, as a browser canvas hands
// them over: which pixels a frame writes, and what makes it repaint
// everything. (Pictures themselves, both ways of drawing and partial against
// full repaints over many changes are tested on SDL surfaces in tests/desktop.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/raster/RasterRenderer.h"
#include "engine/raster/TextureCopier.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "RepaintCheck.h"
#include "support/TestSupport.h"

using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;
using engine::raster::drawDirectorFrame;
using engine::raster::PixelRect;
using engine::raster::PixelTarget;
using engine::raster::RasterRenderer;

namespace {

using raster_test::fullRepaint;
using raster_test::inside;
using raster_test::kUntouched;

constexpr int kWidth = 640, kHeight = 960;
// Room for every layout the tests view a buffer with.
constexpr int kWidestPitch = 700;

Texture* solidTexture(int width, int height, Color4B colour) {
  Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
  return Texture::createFromImage(image);
}

struct Buffer {
  std::vector<std::uint32_t> words = std::vector<std::uint32_t>(static_cast<std::size_t>(kWidestPitch) * kHeight, kUntouched);
  PixelTarget view(int width = kWidth, int height = kHeight, int pitch = kWidth) {
    return PixelTarget{words.data(), width, height, pitch};
  }
};

std::uint32_t at(const PixelTarget& target, int x, int y) {
  return target.pixels[static_cast<std::size_t>(y) * target.pitch + x];
}

std::string describe(const std::vector<PixelRect>& rects) {
  std::string text;
  for (const PixelRect& r : rects) {
    text += "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + "x" +
            std::to_string(r.height) + " ";
  }
  return text.empty() ? "none" : text;
}

class RasterRendererTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene()->addChild(engine::LayerColor::create(Color4B{20, 20, 60, 255}));
    mover = Sprite::createWithTexture(solidTexture(64, 64, Color4B{255, 0, 0, 255}));
    mover->setAnchorPoint(Vec2(0, 0));
    mover->setPosition(100, 100);
    scene()->addChild(mover);
    Sprite* still = Sprite::createWithTexture(solidTexture(64, 64, Color4B{0, 0, 255, 160}));
    still->setPosition(500, 800);
    scene()->addChild(still);
  }

  const std::vector<PixelRect>& draw(const PixelTarget& target, bool full = false) {
    return drawDirectorFrame(Director::getInstance(), renderer, target, full);
  }

  void expectPicture(const PixelTarget& target, const std::vector<std::uint32_t>& expected) {
    std::size_t differing = 0;
    for (int y = 0; y < target.height; ++y) {
      for (int x = 0; x < target.width; ++x) differing += at(target, x, y) != expected[y * target.width + x];
    }
    EXPECT_EQ(differing, 0u);
  }

  RasterRenderer renderer;
  Sprite* mover = nullptr;
};

// Rows are padded (pitch 700 for 640 pixels), as some canvases' are.
TEST_F(RasterRendererTest, AMovedSpriteRewritesOnlyItsOldAndNewPlaces) {
  Buffer buffer;
  PixelTarget padded = buffer.view(kWidth, kHeight, kWidestPitch);
  EXPECT_EQ(draw(padded), (std::vector<PixelRect>{{0, 0, kWidth, kHeight}})) << "the first frame is painted whole";
  for (int y = 0; y < kHeight; ++y) {
    for (int x = kWidth; x < kWidestPitch; ++x) ASSERT_EQ(at(padded, x, y), kUntouched) << "padding at " << x << ", " << y;
  }

  std::fill(buffer.words.begin(), buffer.words.end(), kUntouched);
  mover->setPosition(110, 92);
  std::vector<PixelRect> changed = draw(padded);
  SCOPED_TRACE("changed: " + describe(changed));
  std::size_t area = 0;
  for (const PixelRect& r : changed) area += static_cast<std::size_t>(r.width) * r.height;
  EXPECT_GE(area, 74u * 72u) << "both places of the sprite, and what lies between";
  EXPECT_LT(area, 2u * 80u * 80u);
  // The sprite's corners before (100, 796) .. (163, 859) and after (110, 804) .. (173, 867).
  for (auto [x, y] : {std::pair{100, 796}, std::pair{163, 859}, std::pair{110, 804}, std::pair{173, 867}}) {
    EXPECT_TRUE(inside(changed, x, y)) << x << ", " << y;
  }

  std::vector<std::uint32_t> expected = fullRepaint(kWidth, kHeight);
  raster_test::RepaintFaults faults =
      raster_test::repaintFaults(changed, kWidth, kHeight, [&](int x, int y) { return at(padded, x, y); }, expected);
  EXPECT_EQ(faults.wrongInside, 0u);
  EXPECT_EQ(faults.writtenOutside, 0u);
}

// After a full frame into one buffer, an unchanged scene drawn again.
TEST_F(RasterRendererTest, AnotherBufferPitchOrSizeRepaintsEverything) {
  Buffer first, other;
  struct Row {
    const char* what;
    PixelTarget target;
    bool full;
    bool repaintsAll;
  };
  const Row rows[] = {
      {"the same buffer", first.view(), false, false},
      {"the same buffer, a full frame asked for", first.view(), true, true},
      {"another buffer of the same size", other.view(), false, true},
      {"the same buffer with longer rows", first.view(kWidth, kHeight, kWidestPitch), false, true},
      {"a smaller part of the same buffer", first.view(320, 480, kWidth), false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    draw(first.view(), true);
    std::vector<PixelRect> changed = draw(row.target, row.full);
    if (!row.repaintsAll) {
      EXPECT_TRUE(changed.empty()) << describe(changed);
      continue;
    }
    EXPECT_EQ(changed, (std::vector<PixelRect>{{0, 0, row.target.width, row.target.height}})) << describe(changed);
    expectPicture(row.target, fullRepaint(row.target.width, row.target.height));
  }
}

// A canvas not laid out yet (no pixels, a side of 0) must not be written,
// and the first real one after it is painted whole.
TEST_F(RasterRendererTest, ATargetWithoutRoomDrawsNothingAndTheNextIsPaintedWhole) {
  Buffer buffer;
  struct Row {
    const char* what;
    PixelTarget target;
  };
  const Row rows[] = {
      {"no pixels", PixelTarget{nullptr, kWidth, kHeight, kWidth}},
      {"no width", buffer.view(0, kHeight, kWidth)},
      {"no height", buffer.view(kWidth, 0, kWidth)},
      {"rows shorter than the width", buffer.view(kWidth, kHeight, kWidth - 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    draw(buffer.view(), true);
    std::fill(buffer.words.begin(), buffer.words.end(), kUntouched);
    EXPECT_TRUE(draw(row.target).empty());
    EXPECT_EQ(renderer.lastFrameStats().paintedPixels, 0u);
    EXPECT_EQ(std::count(buffer.words.begin(), buffer.words.end(), kUntouched),
              static_cast<long>(buffer.words.size()));
    EXPECT_EQ(draw(buffer.view()), (std::vector<PixelRect>{{0, 0, kWidth, kHeight}}));
  }
}

// A page or window of another shape than the device frame: the frame sits in
// the middle and the bars beside it stay black, though the scene holds
// pictures beyond its visible width and one of them moves.
TEST_F(RasterRendererTest, TheBarsBesideTheFrameStayBlackWhateverLiesBeyondTheVisibleSize) {
  constexpr int kWide = 2 * kWidth;  // the 640 x 960 frame at one pixel a unit, centred: bars 320 wide
  for (float x : {-40.0f, 680.0f}) {
    Sprite* outside = Sprite::createWithTexture(solidTexture(64, 64, Color4B{0, 255, 0, 255}));
    outside->setPosition(x, 480);
    scene()->addChild(outside);
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWide) * kHeight, kUntouched);
  PixelTarget wide{pixels.data(), kWide, kHeight, kWide};
  for (bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "after a move inside the frame" : "the first frame");
    if (moved) mover->setPosition(0, 300);
    draw(wide);
    std::size_t notBlack = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWide; ++x) {
        if (x >= kWidth / 2 && x < kWidth / 2 + kWidth) continue;
        notBlack += at(wide, x, y) != 0xff000000u;
      }
    }
    EXPECT_EQ(notBlack, 0u);
    EXPECT_NE(at(wide, kWidth / 2 + 10, 960 - 310), 0xff000000u) << "the frame itself is drawn";
  }
}

}  // namespace

// A picture read from a file is held once: the rasteriser decodes it straight
// into its own premultiplied copy, and a copier that needs the texture's
// pixels gets them decoded again and lets go of them once copied. Either way
// the picture drawn is the one an in-memory texture of the same pixels gives.
TEST_F(RasterRendererTest, APictureFromAFileIsHeldOnceAndDrawnAsFromMemory) {
  // Every kind of alpha, on colours that premultiplying rounds.
  Image image{37, 23, {}};
  for (int i = 0; i < image.width * image.height; ++i) {
    auto v = static_cast<std::uint8_t>(i * 7);
    image.rgba.insert(image.rgba.end(), {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(i * 13),
                                         static_cast<std::uint8_t>(i % 5 == 0 ? 0 : i % 5 == 1 ? 255 : i * 29)});
  }
  support::TemporaryFolder folder;
  const std::string file = folder.path() + "/picture.png";
  ASSERT_TRUE(engine::savePng(image, file));

  auto drawAlone = [&](Sprite* sprite) {
    scene()->removeAllChildren();
    sprite->setScale(3.0f);  // columns and rows repeat: the scaled path samples every texel
    sprite->setPosition(300, 400);
    scene()->addChild(sprite);
    Buffer buffer;
    draw(buffer.view(), true);
    return std::vector<std::uint32_t>(buffer.words.begin(), buffer.words.begin() + kWidth * kHeight);
  };
  Texture* fromFile = engine::TextureCache::shared().addImage(file);
  ASSERT_NE(fromFile, nullptr);
  std::vector<std::uint32_t> drawnFromFile = drawAlone(Sprite::createWithTexture(fromFile));
  EXPECT_FALSE(fromFile->holdsPixels()) << "the decoded pixels are held beside the renderer's copy";
  std::vector<std::uint32_t> drawnFromMemory = drawAlone(Sprite::createWithTexture(Texture::createFromImage(image)));
  EXPECT_TRUE(drawnFromFile == drawnFromMemory);

  // A copier that takes the texture's own pixels (as SDL's renderer does).
  struct PixelsCopier final : engine::raster::TextureCopier {
    std::vector<std::uint8_t> received;
    std::unique_ptr<engine::raster::TextureCopy> makeCopy() const override {
      return std::make_unique<engine::raster::TextureCopy>();
    }
    bool upload(engine::raster::TextureCopy&, const Image& pixels) override {
      received = pixels.rgba;
      return true;
    }
  };
  for (int copier = 0; copier < 2; ++copier) {
    SCOPED_TRACE(copier);
    PixelsCopier other;
    bool uploaded = false;
    ASSERT_NE(other.copyOf(*fromFile, uploaded), nullptr);
    EXPECT_TRUE(uploaded);
    EXPECT_TRUE(other.received == image.rgba);
    EXPECT_FALSE(fromFile->holdsPixels());
  }
  engine::TextureCache::shared().removeAll();
}

// Once a scene has left, the pictures only the cache still holds go (with the
// renderer's copies); those the new scene shows, and the files that failed,
// stay known.
TEST_F(RasterRendererTest, PicturesOfASceneThatLeftAreLetGoOf) {
  support::TemporaryFolder folder;
  Image image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 200)};
  const std::string left = folder.path() + "/left.png", kept = folder.path() + "/kept.png";
  ASSERT_TRUE(engine::savePng(image, left));
  ASSERT_TRUE(engine::savePng(image, kept));
  engine::TextureCache& cache = engine::TextureCache::shared();
  cache.removeAll();
  EXPECT_EQ(cache.addImage(folder.path() + "/missing.png"), nullptr);

  auto sceneShowing = [](const std::vector<std::string>& files) {
    engine::Scene* scene = engine::Scene::create();
    for (const std::string& file : files) scene->addChild(Sprite::create(file));
    return scene;
  };
  Director& director = Director::getInstance();
  director.replaceScene(sceneShowing({left, kept}));
  step();
  Buffer buffer;
  draw(buffer.view(), true);
  ASSERT_EQ(cache.size(), 3u);

  for (float fade : {0.0f, 0.5f}) {
    SCOPED_TRACE(fade);
    director.replaceScene(sceneShowing({kept}), fade);
    step();
    if (fade > 0) {
      EXPECT_EQ(cache.size(), 3u) << "the outgoing scene still shows while it fades";
      advance(fade);
    }
    EXPECT_EQ(cache.size(), 2u) << "the picture only the scene that left showed is still held";
    // Back again: read once more and drawn.
    director.replaceScene(sceneShowing({left, kept}));
    step();
    draw(buffer.view(), true);
    EXPECT_EQ(cache.size(), 3u);
  }
  cache.removeAll();
}
