// The SDL renderer drawing node trees into an off-screen picture, both ways
// it draws (the engine's rasteriser and SDL's own renderer): where things
// land, how they blend, when textures are uploaded, how draws are batched,
// and that repainting only what changed gives the same picture as repainting
// everything.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Pictures.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/sdl/OffscreenCanvas.h"
#include "engine/text/Label.h"
#include "support/TestSupport.h"

using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::LayerColor;
using engine::Node;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;
using engine::sdl::OffscreenCanvas;
using pictures::describe;
using pictures::pixel;
using pictures::solid;

namespace {

constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

Texture* solidTexture(int width, int height, Color4B colour) {
  return Texture::createFromImage(solid(width, height, colour));
}

// Left half red, right half blue: shows which way a picture was turned.
Texture* twoToneTexture(int width, int height) {
  // The picture starts all red, so swapping the first and third bytes is enough to make a pixel
  // blue; green and alpha already fit.
  Image image = solid(width, height, kRed);
  for (int y = 0; y < height; ++y) {
    for (int x = width / 2; x < width; ++x) {
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = 0;
      p[2] = 255;
    }
  }
  return Texture::createFromImage(image);
}

// With the default anchor the position is the sprite's bottom-left corner. A 64 x 64 sprite at (0,
// 0) then fills rows 896 to 959 of a 960-row picture, which is why many tests probe its middle at
// (32, 928).
Sprite* spriteAt(Texture* texture, Vec2 position, Vec2 anchor = Vec2(0, 0)) {
  Sprite* sprite = Sprite::createWithTexture(texture);
  sprite->setAnchorPoint(anchor);
  sprite->setPosition(position);
  return sprite;
}

// Alpha is not compared. The channels are promoted to int before the subtraction, so a negative
// difference does not wrap.
bool near(Color4B a, Color4B b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

using Drawing = OffscreenCanvas::Drawing;

// The parameter picks the way of drawing, so each TEST_P body runs once per way and must hold for
// both. The 640 x 960 canvas makes one design unit one pixel, which the probe coordinates below
// rely on.
class SdlRendererTest : public support::EngineTest, public ::testing::WithParamInterface<Drawing> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvas = makeCanvas(640, 960);
    // A fatal failure in SetUp makes the test framework skip the body, so the tests can use the
    // canvas without checking it.
    ASSERT_TRUE(canvas);
  }

  std::unique_ptr<OffscreenCanvas> makeCanvas(int width, int height) {
    return OffscreenCanvas::create(width, height, GetParam());
  }

  // Passing false asks for a repaint of what changed since this canvas was last drawn. The pixels
  // read back are still the whole picture.
  Image drawn(bool full = true) {
    canvas->draw(Director::getInstance(), full);
    return canvas->readPixels();
  }

  void expectColour(const Image& image, int x, int y, Color4B expected, int tolerance = 2) {
    Color4B actual = pixel(image, x, y);
    EXPECT_TRUE(near(actual, expected, tolerance))
        << "pixel (" << x << ", " << y << ") is " << describe(actual) << ", expected " << describe(expected);
  }

  std::unique_ptr<OffscreenCanvas> canvas;
};

// Pixels are device pixels, y down; nodes are placed in design units, y up.
TEST_P(SdlRendererTest, SpritesLandWhereTheirTransformsPutThem) {
  struct Probe {
    int x, y;
    Color4B colour;
  };
  // The node is built by a function, so it comes into being just before it is added to the scene,
  // after the previous row's node has been removed.
  struct Row {
    const char* what;
    std::function<Node*()> build;
    std::vector<Probe> probes;
  };
  const std::vector<Row> rows = {
      {"anchor at the bottom-left corner",
       [] { return spriteAt(solidTexture(64, 64, kRed), {64, 0}); },
       {{66, 958, kRed}, {125, 898, kRed}, {62, 930, kBlack}, {130, 930, kBlack}, {100, 893, kBlack}}},
      {"centred, stretched wide and squashed",
       [] {
         Sprite* s = spriteAt(solidTexture(64, 64, kRed), {320, 480}, {0.5f, 0.5f});
         // The sprite becomes 128 x 32 around its centre and covers x 256 to 383 and rows 464 to
         // 495. The probes sit a few pixels to either side of those edges.
         s->setScale(2, 0.5f);
         return s;
       },
       {{258, 480, kRed}, {381, 466, kRed}, {253, 480, kBlack}, {320, 461, kBlack}, {320, 499, kBlack}}},
      {"turned a quarter clockwise: the left end points up",
       [] {
         Sprite* s = spriteAt(twoToneTexture(64, 32), {320, 480}, {0.5f, 0.5f});
         // Positive angles turn clockwise. The 64 x 32 picture now stands 32 wide and 64 high,
         // over x 304 to 335 and rows 448 to 511, with its red half on top.
         s->setRotation(90);
         return s;
       },
       {{320, 455, kRed}, {320, 505, kBlue}, {300, 480, kBlack}, {340, 480, kBlack}}},
      {"inside a moved and scaled parent",
       [] {
         Node* parent = Node::create();
         parent->setPosition(100, 100);
         // The parent's scale applies to the child's position as well as its size: 100 + 2 * 10 =
         // 120, and 16 units become 32. The child covers x 120 to 151 and, counted from the top,
         // rows 808 to 839.
         parent->setScale(2);
         parent->addChild(spriteAt(solidTexture(16, 16, kRed), {10, 10}));
         return parent;
       },
       {{122, 838, kRed}, {150, 810, kRed}, {118, 830, kBlack}, {130, 806, kBlack}}},
      {"a flipped sprite shows its picture mirrored",
       [] {
         Sprite* s = spriteAt(twoToneTexture(64, 32), {0, 0});
         // Mirroring swaps the halves in place: the sprite still covers x 0 to 63, but blue is now
         // on the left.
         s->setFlippedX(true);
         return s;
       },
       {{10, 945, kBlue}, {54, 945, kRed}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scene()->removeAllChildren();
    scene()->addChild(row.build());
    Image image = drawn();
    for (const Probe& probe : row.probes) expectColour(image, probe.x, probe.y, probe.colour);
  }
}

TEST_P(SdlRendererTest, OpacityAndColourMultiplyThePicture) {
  struct Row {
    const char* what;
    std::uint8_t opacity;
    engine::Color3B tint;
    Color4B expected;
  };
  // Over black, a channel ends up as white times tint times opacity, so an opacity of 128 leaves
  // 255 * 128 / 255 = 128.
  const Row rows[] = {
      {"untouched", 255, {255, 255, 255}, kWhite},
      {"half transparent over black", 128, {255, 255, 255}, {128, 128, 128, 255}},
      {"tinted red", 255, {255, 0, 0}, kRed},
      {"tinted and faded", 128, {0, 0, 255}, {0, 0, 128, 255}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scene()->removeAllChildren();
    Sprite* sprite = spriteAt(solidTexture(64, 64, kWhite), {0, 0});
    sprite->setOpacity(row.opacity);
    sprite->setColor(row.tint);
    scene()->addChild(sprite);
    expectColour(drawn(), 32, 928, row.expected, 3);
  }
}

TEST_P(SdlRendererTest, ColourLayersFillTheirRectangleWithTheirColour) {
  LayerColor* opaque = LayerColor::create(Color4B{0, 255, 0, 255}, 100, 50);
  opaque->setPosition(10, 10);
  // Alpha 128 lets 127 / 255 of what is beneath through, so green 255 and white 255 both end near
  // 127. It must be added last: with equal z-orders, children are drawn in the order they were
  // added.
  LayerColor* dim = LayerColor::create(Color4B{0, 0, 0, 128}, 640, 960);
  Node* bright = LayerColor::create(kWhite, 200, 200);
  bright->setPosition(400, 400);
  scene()->addChild(opaque);
  scene()->addChild(bright);
  scene()->addChild(dim);  // a dialog's dimming over everything
  Image image = drawn();
  expectColour(image, 15, 945, {0, 127, 0, 255}, 3);
  expectColour(image, 105, 905, {0, 127, 0, 255}, 3);
  // The green layer ends at x = 110, so this probe sees only the dimmed black background.
  expectColour(image, 115, 945, kBlack);
  expectColour(image, 500, 460, {127, 127, 127, 255}, 3);
}

TEST_P(SdlRendererTest, BlendModesCombineWithWhatIsBeneath) {
  canvas->draw(Director::getInstance(), true);
  // The answer is taken after a frame has been drawn and selects the last row's expectation.
  // Premultiplied blending adds the top's colour unscaled: 100 + 100 * 127 / 255 is about 150 in
  // red. Without support the row expects the plain alpha result, 50 + 50 = 100.
  bool premultiplied = canvas->renderer().supportsPremultiplied();
  struct Row {
    const char* what;
    engine::BlendMode mode;
    Color4B top;
    Color4B expected;
  };
  // Beneath: an opaque (100, 50, 0).
  const Row rows[] = {
      {"alpha, opaque: the top covers", engine::BlendMode::Alpha, {0, 0, 200, 255}, {0, 0, 200, 255}},
      {"alpha, half: a mix", engine::BlendMode::Alpha, {0, 0, 200, 128}, {50, 25, 100, 255}},
      {"additive: the top adds its light", engine::BlendMode::Additive, {100, 100, 100, 255}, {200, 150, 100, 255}},
      {"additive, half: half its light", engine::BlendMode::Additive, {100, 100, 100, 128}, {150, 100, 50, 255}},
      {"premultiplied, half",
       engine::BlendMode::Premultiplied,
       {100, 100, 100, 128},
       premultiplied ? Color4B{150, 125, 100, 255} : Color4B{100, 75, 50, 255}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scene()->removeAllChildren();
    scene()->addChild(spriteAt(solidTexture(64, 64, {100, 50, 0, 255}), {0, 0}));
    Sprite* top = spriteAt(solidTexture(64, 64, row.top), {0, 0});
    // The mode is set on the top sprite only. At half alpha, Alpha gives blue 200 * 128 / 255 =
    // 100 and keeps half of the red beneath, 50; Additive keeps all of the red and adds half of
    // its own, 100 + 50 = 150.
    top->setBlendMode(row.mode);
    scene()->addChild(top);
    expectColour(drawn(), 32, 928, row.expected, 3);
  }
}

TEST_P(SdlRendererTest, ATextureTravelsToSdlOnceAndAgainWhenItsPixelsChange) {
  engine::RefPtr<Texture> texture(solidTexture(64, 64, kRed));
  scene()->addChild(spriteAt(texture.get(), {0, 0}));
  scene()->addChild(spriteAt(texture.get(), {100, 0}));  // shared: still one upload
  Image first = drawn();
  EXPECT_EQ(canvas->renderer().lastFrameStats().uploads, 1u);
  expectColour(first, 132, 928, kRed);

  // This is a full repaint, so the count of zero shows that painting everything again does not
  // upload the texture again.
  drawn();
  EXPECT_EQ(canvas->renderer().lastFrameStats().uploads, 0u);

  texture->replacePixels(solid(64, 64, kBlue));
  // No node was touched, only the texture's pixels. A partial repaint must still find both sprites
  // that show it, or one of them would stay red.
  Image changed = drawn(false);
  EXPECT_EQ(canvas->renderer().lastFrameStats().uploads, 1u);
  expectColour(changed, 32, 928, kBlue);
  expectColour(changed, 132, 928, kBlue);
}

// Through an SDL_Renderer, the number of SDL calls is what batching saves.
class SdlRendererCallsTest : public support::EngineTest {};

TEST_F(SdlRendererCallsTest, ConsecutiveDrawsOfOneTextureAndModeAreOneSdlCall) {
  // The way of drawing is fixed here because the number of geometry calls is only of interest with
  // SDL's renderer.
  auto canvas = OffscreenCanvas::create(640, 960, Drawing::SdlRenderer);
  ASSERT_TRUE(canvas);
  auto drawn = [&] { canvas->draw(Director::getInstance(), true); };
  engine::RefPtr<Texture> star(solidTexture(64, 64, kRed));
  engine::RefPtr<Texture> other(solidTexture(64, 64, kBlue));
  struct Row {
    const char* what;
    std::function<Texture*(int)> textureOf;
    std::size_t calls;
  };
  // A batch ends when the texture changes. Taking turns changes it at every draw, which gives 100
  // calls; fifty and fifty changes it once, which gives 2.
  const Row rows[] = {
      {"a hundred of the same star", [&](int) { return star.get(); }, 1},
      {"two textures in turn", [&](int i) { return i % 2 ? star.get() : other.get(); }, 100},
      {"fifty of one, then fifty of the other", [&](int i) { return i < 50 ? star.get() : other.get(); }, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    scene()->removeAllChildren();
    // The stars form a 10 x 10 grid of touching, non-overlapping cells that lies wholly on the
    // screen, so none of the hundred is dropped for being out of sight.
    for (int i = 0; i < 100; ++i) scene()->addChild(spriteAt(row.textureOf(i), {64.0f * (i % 10), 64.0f * (i / 10)}));
    drawn();
    // Commands count the draws before they are joined, so this stays at 100 while the number of
    // calls varies.
    EXPECT_EQ(canvas->renderer().lastFrameStats().commands, 100u);
    EXPECT_EQ(canvas->renderer().lastFrameStats().geometryCalls, row.calls);
  }
}

TEST_P(SdlRendererTest, AnUnchangedFrameRepaintsNothingAndAMovedStarOnlyItsOwnPlaces) {
  scene()->addChild(LayerColor::create(Color4B{30, 30, 80, 255}));
  engine::RefPtr<Texture> star(solidTexture(64, 64, kRed));
  std::vector<Sprite*> stars;
  for (int i = 0; i < 100; ++i) {
    stars.push_back(spriteAt(star.get(), {64.0f * (i % 10), 64.0f * (i / 10)}));
    scene()->addChild(stars.back());
  }
  // The partial repaints below need a finished picture to compare with, and this draw supplies it.
  drawn();

  canvas->draw(Director::getInstance(), false);
  EXPECT_EQ(canvas->renderer().lastFrameStats().paintedPixels, 0u);

  // Star 55 sits at (320, 320). Moved by 8, its old and new places together cover 64 x 72 pixels.
  // The lower limit is one star's area; the upper one leaves room for both places painted
  // separately with a margin.
  stars[55]->setPosition(stars[55]->getPosition() + Vec2(0, -8));  // one star falling
  Image partial = drawn(false);
  std::size_t painted = canvas->renderer().lastFrameStats().paintedPixels;
  EXPECT_GT(painted, 64u * 64u);
  EXPECT_LT(painted, 2u * 70u * 76u);
  // The partial picture is read before the full repaint on the same canvas, and the two must match
  // byte for byte.
  EXPECT_EQ(partial.rgba, drawn(true).rgba);
}

// Scenes changed in every way the game changes them, drawn two ways: only
// what changed, and everything. The pictures must be the same after each step.
TEST_P(SdlRendererTest, RepaintingOnlyWhatChangedGivesTheSamePictureAsRepaintingAll) {
  // The second size scales the design by 700 / 960, about 0.73, so the frame is some 467 pixels
  // wide between bars and sprite edges fall between pixels. Rounding mistakes in the changed area
  // would show there.
  for (auto [width, height] : {std::pair{640, 960}, std::pair{500, 700}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    scene()->removeAllChildren();
    // This canvas is never asked for a full repaint, so an area missed in one step stays wrong in
    // its picture and can be caught later.
    auto partial = makeCanvas(width, height);
    auto full = makeCanvas(width, height);
    // The fixed seed repeats the same sequence of generator values, so a failing step can be
    // reached again.
    std::mt19937 random(7);
    auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };

    std::vector<engine::RefPtr<Texture>> textures;
    for (Color4B c : {kRed, kBlue, Color4B{0, 200, 0, 160}, Color4B{250, 250, 0, 255}}) {
      textures.emplace_back(solidTexture(48, 48, c));
    }
    textures.emplace_back(twoToneTexture(40, 20));
    scene()->addChild(LayerColor::create(Color4B{20, 20, 60, 255}), -1);
    // These references keep sprites alive after they leave the scene, because later steps may
    // still pick and change them.
    std::vector<engine::RefPtr<Sprite>> sprites;
    auto addSprite = [&] {
      Sprite* s = spriteAt(textures[random() % textures.size()].get(), {uniform(0, 640), uniform(0, 960)},
                           {0.5f, 0.5f});
      sprites.emplace_back(s);
      scene()->addChild(s, static_cast<int>(random() % 4));
    };
    for (int i = 0; i < 30; ++i) addSprite();

    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      for (int change = 0; change < 3; ++change) {
        Sprite* s = sprites[random() % sprites.size()].get();
        switch (random() % 9) {
          case 0: s->setPosition(s->getPosition() + Vec2(uniform(-30, 30), uniform(-30, 30))); break;
          case 1: s->setRotation(uniform(0, 360)); break;
          case 2: s->setScale(uniform(0.3f, 2.5f), uniform(0.3f, 2.5f)); break;
          case 3: s->setOpacity(static_cast<std::uint8_t>(random() % 256)); break;
          case 4: s->setLocalZOrder(static_cast<int>(random() % 4)); break;
          case 5: s->setVisible(!s->isVisible()); break;
          case 6:
            // A sprite removed in an earlier step stays in the list and can be drawn again by
            // chance, so it may have no parent by now.
            if (s->getParent()) s->removeFromParent();
            break;
          case 7: addSprite(); break;
          case 8: s->setBlendMode(random() % 2 ? engine::BlendMode::Additive : engine::BlendMode::Alpha); break;
        }
      }
      // This happens at steps 19, 39, 59 and 79. The two-tone texture is 40 x 20, so replacing it
      // can also change a texture's size.
      if (step % 20 == 19) textures[random() % textures.size()]->replacePixels(solid(48, 48, {0, 255, 255, 200}));
      // Both canvases draw the same scene with no change in between, so a difference can only come
      // from how they repaint.
      partial->draw(Director::getInstance(), false);
      full->draw(Director::getInstance(), true);
      Image a = partial->readPixels(), b = full->readPixels();
      std::size_t differing = 0;
      for (std::size_t i = 0; i < a.rgba.size(); ++i) differing += a.rgba[i] != b.rgba[i];
      // There is no tolerance, and the assertion ends the test at the first bad step, whose number
      // the trace gives.
      ASSERT_EQ(differing, 0u);
    }
  }
}

TEST_P(SdlRendererTest, ATargetOfAnotherShapeShowsTheFrameBetweenBlackBars) {
  scene()->addChild(LayerColor::create(kWhite));
  auto wide = makeCanvas(800, 960);
  wide->draw(Director::getInstance(), true);
  Image image = wide->readPixels();
  // The frame keeps its width of 640, which leaves 160 pixels, or 80 a side. The probes check the
  // last bar pixel and the first frame pixel on the left, then the same edge on the right.
  expectColour(image, 79, 480, kBlack);
  expectColour(image, 80, 480, kWhite);
  expectColour(image, 719, 0, kWhite);
  expectColour(image, 720, 959, kBlack);
}

TEST_P(SdlRendererTest, TextIsRasterisedAtTheTargetsPixelsPerDesignUnit) {
  useScreen(1280, 1920);
  auto large = makeCanvas(1280, 1920);
  engine::Label* label = engine::Label::createWithSystemFont("星星 Stars", "Arial", 32);
  label->setPosition(320, 480);
  scene()->addChild(label);
  large->draw(Director::getInstance(), true);
  EXPECT_FLOAT_EQ(large->renderer().pixelsPerUnit(), 2);
  ASSERT_NE(label->getTexture(), nullptr);
  // The texture has two pixels for each design unit of the label's width; the tolerance allows for
  // rounding to whole pixels.
  EXPECT_NEAR(label->getTexture()->width(), 2 * label->getContentSize().width, 2);

  Image image = large->readPixels();
  std::size_t lit = 0;
  for (int y = 860; y < 1060; ++y) {
    // The box of 400 x 200 pixels is centred on (640, 960), where the label sits. Counting only
    // bright pixels leaves out the faint edges of the letters, and the low limit below does not
    // depend on the exact font.
    for (int x = 440; x < 840; ++x) lit += pixel(image, x, y).r > 200;
  }
  EXPECT_GT(lit, 500u) << "white text around the centre of the screen";
}

TEST_P(SdlRendererTest, PicturesWithoutPixelsAndBrokenMeshesDrawNothing) {
  scene()->addChild(spriteAt(Texture::createFromImage(Image{}), {0, 0}));
  Image image = drawn();
  // A share of exactly 1 means that no pixel differs from the rest.
  EXPECT_EQ(pictures::shareOfCommonestColour(image), 1.0);

  engine::Vertex vertices[3];
  // Index 7 points past the three vertices, so the whole draw must be refused before that vertex
  // is read.
  const std::uint16_t pastTheEnd[3] = {0, 1, 7};
  // The renderer is driven by hand here, without the director: triangles go between beginFrame and
  // endFrame, and the counts are read afterwards.
  canvas->renderer().beginFrame(engine::raster::fitFrame({640, 960}, 1, 640, 960), 640, 960, true);
  canvas->renderer().drawTriangles(nullptr, vertices, 3, pastTheEnd, 3, engine::BlendMode::Alpha);
  canvas->renderer().endFrame();
  EXPECT_EQ(canvas->renderer().lastFrameStats().commands, 0u);
}

TEST_P(SdlRendererTest, TrianglesFarOffAnySideDrawNothing) {
  // Far past what an int holds, as a particle flung by a damaged effect ends up.
  struct Case {
    const char* side;
    float x, y;
  };
  for (Case c : {Case{"right", 1e30f, 0}, Case{"left", -1e30f, 0}, Case{"above", 0, 1e30f}, Case{"below", 0, -1e30f}}) {
    SCOPED_TRACE(c.side);
    // The corners are 1e25 apart because floats near 1e30 are about 7.6e22 apart: adding 1 would
    // change nothing and collapse the triangle, which would then be dropped for having no area
    // instead of for its place.
    engine::Vertex vertices[3] = {{c.x, c.y, 0, 0, kWhite}, {c.x + 1e25f, c.y, 1, 0, kWhite}, {c.x, c.y + 1e25f, 0, 1, kWhite}};
    const std::uint16_t indices[3] = {0, 1, 2};
    canvas->renderer().beginFrame(engine::raster::fitFrame({640, 960}, 1, 640, 960), 640, 960, true);
    canvas->renderer().drawTriangles(nullptr, vertices, 3, indices, 3, engine::BlendMode::Alpha);
    canvas->renderer().endFrame();
    EXPECT_EQ(canvas->renderer().lastFrameStats().commands, 0u);
  }
}

// Without this the TEST_P bodies would not run. The function turns the parameter into a readable
// suffix for the test names.
INSTANTIATE_TEST_SUITE_P(BothWays, SdlRendererTest, ::testing::Values(Drawing::Rasteriser, Drawing::SdlRenderer),
                         [](const auto& info) { return info.param == Drawing::Rasteriser ? "Rasteriser" : "SdlRenderer"; });

}  // namespace
