// System-font layout and rasterisation, the label node and the digit-atlas label.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "LogCapture.h"
#include "RecordingRenderer.h"
#include "engine/node/Node.h"
#include "engine/render/Texture.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "engine/text/TextLayout.h"
#include "text/Utf8.h"

using namespace engine;

namespace {

const std::string kDataDir = STARFALL_TEST_DATA_DIR;

std::vector<std::string> lineTexts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const TextLine& line : layout.lines) {
    std::string text;
    for (std::size_t i = 0; i < line.glyphCount; ++i) text += engine::text::encodeUtf8(layout.glyphs[line.firstGlyph + i].character);
    // Trailing spaces stay with the line they end but take no width.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out.push_back(text);
  }
  return out;
}

TextStyle style(const std::string& font, float size, float width = 0) {
  TextStyle s;
  s.fontName = font;
  s.fontSize = size;
  s.dimensions = Size(width, 0);
  return s;
}

float measuredWidth(const std::string& text, float size = 40) { return layoutText(text, style("Arial", size)).size.width; }

// Opaque pixels of a colour (within a little tolerance for anti-aliasing).
int countPixels(const Image& image, Color4B colour) {
  int count = 0;
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    auto near = [](int a, int b) { return std::abs(a - b) < 8; };
    if (image.rgba[i + 3] > 250 && near(image.rgba[i], colour.r) && near(image.rgba[i + 1], colour.g) &&
        near(image.rgba[i + 2], colour.b))
      ++count;
  }
  return count;
}

// Node tests run without a director, so they empty the auto-release pool themselves.
class LabelNode : public ::testing::Test {
 protected:
  void TearDown() override { AutoreleasePool::shared().drain(); }
};
using LabelAtlasNode = LabelNode;

}  // namespace

TEST(TextLayout, ChineseTextInALatinFontNameGetsEveryGlyphFromAFaceThatHasIt) {
  for (const std::string font : {"Arial", "Arila"}) {
    SCOPED_TRACE(font);
    TextLayout layout = layoutText("剩余5个星星 ok", style(font, 50));
    ASSERT_EQ(layout.glyphs.size(), 9u);
    for (const PlacedGlyph& g : layout.glyphs) {
      SCOPED_TRACE(static_cast<unsigned>(g.character));
      EXPECT_NE(g.glyphIndex, 0u) << "no glyph: the character shows as a box";
      ASSERT_NE(describeFontFace(g.face), nullptr);
    }
    // Six CJK glyphs about an em wide, a digit, a space and two letters about half.
    EXPECT_GT(layout.size.width, 50 * 6 * 0.8f + 50 * 1.2f);
    EXPECT_LT(layout.size.width, 50 * 6 * 1.1f + 50 * 2.5f);
    EXPECT_GT(layout.size.height, 50 * 1.0f);
    EXPECT_LT(layout.size.height, 50 * 1.6f);
    ASSERT_EQ(layout.lines.size(), 1u);
  }
}

TEST(TextLayout, LineBreaksStackLinesOfTheFontsHeight) {
  // Each line is as high as the fonts it draws with, whichever fonts the
  // machine maps the name to: compare with the lines laid out alone.
  TextLayout first = layoutText("剩余%d个星星", style("Arial", 65));
  TextLayout second = layoutText("奖励%d分", style("Arial", 65));
  TextLayout two = layoutText("剩余%d个星星\n奖励%d分", style("Arial", 65));
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_FLOAT_EQ(two.lines[0].height, first.size.height);
  EXPECT_FLOAT_EQ(two.lines[1].height, second.size.height);
  EXPECT_FLOAT_EQ(two.size.height, first.size.height + second.size.height);
  EXPECT_FLOAT_EQ(two.lines[1].top, two.lines[0].top + two.lines[0].height);
  EXPECT_EQ(lineTexts(two), (std::vector<std::string>{"剩余%d个星星", "奖励%d分"}));
}

TEST(TextLayout, FixedWidthWrapsCjkAnywhereAndLatinAtSpaces) {
  struct Case {
    const char* text;
    const char* fitting;  // the widest text the box must hold
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Hello world again", "Hello world", {"Hello world", "again"}},
      {"星星星星星", "星星", {"星星", "星星", "星"}},
      {"花费15星钻即可", "花费15", {"花费15", "星钻即", "可"}},
      // A closing comma never starts a line, so the break moves before the character it follows.
      {"一二，三", "一二", {"一", "二，", "三"}},
      // A word wider than the box is cut where it overflows.
      {"Supercalifragilistic", "Supercal", {"Supercal", "ifragilis", "tic"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float width = measuredWidth(c.fitting) + 1;
    TextLayout layout = layoutText(c.text, style("Arial", 40, width));
    std::vector<std::string> lines = lineTexts(layout);
    if (std::string(c.text) == "Supercalifragilistic") {
      // Where exactly the cut falls depends on the letters' widths; what matters
      // is that nothing is lost and no line overflows.
      std::string joined;
      for (const std::string& l : lines) joined += l;
      EXPECT_EQ(joined, c.text);
      EXPECT_GE(lines.size(), 2u);
      EXPECT_EQ(lines.front(), c.lines.front());
    } else {
      EXPECT_EQ(lines, c.lines);
    }
    for (const TextLine& line : layout.lines) EXPECT_LE(line.width, width);
    EXPECT_FLOAT_EQ(layout.size.width, width);
    float height = 0;
    for (const TextLine& line : layout.lines) height += line.height;
    EXPECT_FLOAT_EQ(layout.size.height, height);
  }
}

TEST(TextLayout, HorizontalAlignmentPlacesEachLineInTheBox) {
  struct Case {
    TextHAlignment align;
    float share;  // of the free space to the left of the line
  };
  for (Case c : {Case{TextHAlignment::Left, 0}, Case{TextHAlignment::Center, 0.5f}, Case{TextHAlignment::Right, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.align));
    TextStyle s = style("Arial", 32, 500);
    s.hAlign = c.align;
    TextLayout layout = layoutText("短\n长一些的一行", s);
    ASSERT_EQ(layout.lines.size(), 2u);
    for (const TextLine& line : layout.lines)
      EXPECT_NEAR(layout.glyphs[line.firstGlyph].origin.x, (500 - line.width) * c.share, 1e-3);
  }
  // Without a fixed width the lines align within the widest one.
  TextStyle s = style("Arial", 32);
  s.hAlign = TextHAlignment::Right;
  TextLayout layout = layoutText("短\n长一些的一行", s);
  EXPECT_NEAR(layout.glyphs[0].origin.x + layout.lines[0].width, layout.size.width, 1e-3);
}

TEST(TextLayout, FixedHeightKeepsTheBoxAndVerticalAlignmentMovesTheText) {
  TextStyle s = style("Arial", 30, 300);
  s.dimensions.height = 200;
  s.vAlign = TextVAlignment::Top;
  TextLayout top = layoutText("一行", s);
  s.vAlign = TextVAlignment::Bottom;
  TextLayout bottom = layoutText("一行", s);
  EXPECT_EQ(top.size, Size(300, 200));
  EXPECT_FLOAT_EQ(top.lines[0].top, 0);
  EXPECT_NEAR(bottom.lines[0].top + bottom.lines[0].height, 200, 1e-3);
}

TEST(TextLayout, EmptyAndDamagedTextNeverFail) {
  EXPECT_EQ(layoutText("", style("Arial", 40)).size, Size());
  // Cut-off and stray bytes show as replacement characters instead of vanishing.
  TextLayout damaged = layoutText("a\xE6\x98\xff", style("Arial", 40));
  ASSERT_EQ(damaged.glyphs.size(), 3u);
  EXPECT_EQ(damaged.glyphs[1].character, 0xFFFDu);
  EXPECT_EQ(layoutText("abc", style("", 0)).size.width, 0);
}

TEST(TextRaster, OutlineEnlargesTheBitmapAndSurroundsTheGlyphs) {
  const Color4B red{255, 0, 0, 255}, white{255, 255, 255, 255};
  TextStyle plain = style("Arial", 80);
  TextStyle outlined = plain;
  outlined.outlineWidth = 2;
  TextLayout plainLayout = layoutText("88", plain), outlinedLayout = layoutText("88", outlined);
  EXPECT_FLOAT_EQ(outlinedLayout.size.width, plainLayout.size.width + 4);
  EXPECT_FLOAT_EQ(outlinedLayout.size.height, plainLayout.size.height + 4);

  Image plainImage = rasterizeText(plainLayout, plain, red, white, 1);
  Image outlinedImage = rasterizeText(outlinedLayout, outlined, red, white, 1);
  EXPECT_GE(outlinedImage.width, plainImage.width + 4);
  EXPECT_GE(outlinedImage.height, plainImage.height + 4);
  EXPECT_GT(countPixels(plainImage, red), 100);
  EXPECT_EQ(countPixels(plainImage, white), 0);
  EXPECT_GT(countPixels(outlinedImage, white), 100);
  EXPECT_GT(countPixels(outlinedImage, red), 100);
}

TEST(TextRaster, ScaleChangesThePixelsNotTheLayout) {
  TextStyle s = style("Arial", 40);
  TextLayout layout = layoutText("星星 Stars", s);
  Image once = rasterizeText(layout, s, {255, 255, 255, 255}, {}, 1);
  Image twice = rasterizeText(layout, s, {255, 255, 255, 255}, {}, 2);
  EXPECT_NEAR(twice.width, 2 * once.width, 2);
  EXPECT_NEAR(twice.height, 2 * once.height, 2);
  EXPECT_GT(countPixels(twice, {255, 255, 255, 255}), 3 * countPixels(once, {255, 255, 255, 255}));
  EXPECT_TRUE(rasterizeText(layout, s, {}, {}, 0).rgba.empty());
}

TEST_F(LabelNode, ContentSizeFollowsEveryChange) {
  const std::string text = "奖励100分";
  Label* label = Label::createWithSystemFont("", "Arial", 40);
  EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(label->getContentSize(), Size());
  EXPECT_EQ(label->getTextColor(), (Color4B{255, 255, 255, 255}));

  label->setString(text);
  Size oneLine = label->getContentSize();
  EXPECT_GT(oneLine.width, 0);
  label->setSystemFontSize(80);
  EXPECT_NEAR(label->getContentSize().width, 2 * oneLine.width, 0.5);
  label->setSystemFontSize(40);
  label->setDimensions(100, 0);
  EXPECT_EQ(label->getContentSize().width, 100);
  EXPECT_GT(label->getLineCount(), 1u);
  label->enableOutline({255, 255, 255, 255}, 2);
  EXPECT_EQ(label->getContentSize().width, 104);
  label->setDimensions(0, 0);
  EXPECT_NEAR(label->getContentSize().width, oneLine.width + 4, 0.5);

  // Which font a family name maps to is the machine's business (with one set
  // of fonts installed "Arial" and the misspelt "Arila" get the same face,
  // with another they do not): after the change the label measures as its
  // text does in the new name, and back under the first name as at first.
  label->setSystemFontName("Arila");
  EXPECT_EQ(label->getSystemFontName(), "Arila");
  TextStyle renamed = style("Arila", 40);
  renamed.outlineWidth = 2;
  EXPECT_EQ(label->getContentSize(), layoutText(text, renamed).size);
  label->setSystemFontName("Arial");
  EXPECT_NEAR(label->getContentSize().width, oneLine.width + 4, 0.5);
}

TEST_F(LabelNode, DrawsOneQuadOfItsBitmapAndRedrawsOnlyWhenSomethingChanged) {
  RefPtr<Node> parent(Node::create());
  Label* label = Label::createWithSystemFont("星星", "Arial", 40);
  parent->addChild(label);
  parent->setOpacity(128);
  label->setPosition(100, 200);
  label->setTextColor({255, 0, 0, 255});

  support::RecordingRenderer renderer(2);
  parent->visit(renderer, Affine(), 255);
  ASSERT_EQ(renderer.calls.size(), 1u);
  const auto& call = renderer.calls[0];
  EXPECT_EQ(call.texture, label->getTexture());
  EXPECT_EQ(call.vertices.size(), 4u);
  EXPECT_EQ(call.vertices[0].color.a, 128);  // the parent's opacity passes down
  Size size = label->getContentSize();
  // Centred on its position; the bitmap is the content at the renderer's scale.
  EXPECT_NEAR(call.vertices[0].x, 100 - size.width / 2, 0.01);
  EXPECT_NEAR(call.vertices[2].y, 200 + size.height / 2, 0.01);
  EXPECT_NEAR(label->getTexture()->width(), size.width * 2, 1);

  std::uint64_t version = label->getTexture()->version();
  parent->visit(renderer, Affine(), 255);
  EXPECT_EQ(label->getTexture()->version(), version);
  label->setTextColor({0, 0, 0, 255});
  parent->visit(renderer, Affine(), 255);
  EXPECT_GT(label->getTexture()->version(), version);
  version = label->getTexture()->version();
  renderer.scale = 1;
  parent->visit(renderer, Affine(), 255);
  EXPECT_GT(label->getTexture()->version(), version);
  EXPECT_NEAR(label->getTexture()->width(), size.width, 1);
}

TEST_F(LabelNode, ARendererWithoutPixelsGetsNothingRasterised) {
  Label* label = Label::createWithSystemFont("星星", "Arial", 40);
  RefPtr<Label> held(label);
  support::RecordingRenderer renderer(0);
  label->visit(renderer, Affine(), 255);
  EXPECT_TRUE(renderer.calls.empty());
  EXPECT_EQ(label->getTexture(), nullptr);
}

TEST_F(LabelAtlasNode, CellsComeFromTheGridOfThePicture) {
  // The picture is 40 x 20: four columns and two rows of 10 x 10 cells, '0' first.
  RefPtr<LabelAtlas> label(LabelAtlas::create("0159", kDataDir + "/text/digits.png", 10, 10, '0'));
  EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(label->getContentSize(), Size(40, 10));
  EXPECT_EQ(label->getGlyphRect(0), Rect(0, 0, 10, 10));
  EXPECT_EQ(label->getGlyphRect(1), Rect(10, 0, 10, 10));
  EXPECT_EQ(label->getGlyphRect(2), Rect(10, 10, 10, 10));
  EXPECT_EQ(label->getGlyphRect(3), std::nullopt);  // '9' is cell 9 of 8

  support::RecordingRenderer renderer;
  label->setPosition(5, 7);
  label->visit(renderer, Affine(), 255);
  ASSERT_EQ(renderer.calls.size(), 1u);
  const auto& vertices = renderer.calls[0].vertices;
  ASSERT_EQ(vertices.size(), 12u);  // three cells; '9' keeps its place but draws nothing
  // The third quad is '5' at x 20..30, sampling the second row, second column.
  EXPECT_FLOAT_EQ(vertices[8].x, 25);
  EXPECT_FLOAT_EQ(vertices[8].y, 7);
  EXPECT_FLOAT_EQ(vertices[8].u, 0.25f);
  EXPECT_FLOAT_EQ(vertices[8].v, 1.0f);
  EXPECT_FLOAT_EQ(vertices[10].v, 0.5f);

  label->setString("12345");
  EXPECT_EQ(label->getContentSize(), Size(50, 10));
  EXPECT_EQ(label->getString(), "12345");
}

TEST_F(LabelAtlasNode, AMissingOrDamagedPictureLogsOnceAndDrawsNothing) {
  for (const std::string& file : {kDataDir + "/text/no-such-digits.png", kDataDir + "/text/garbage.png"}) {
    SCOPED_TRACE(file);
    support::LogCapture log;
    RefPtr<LabelAtlas> first(LabelAtlas::create("12", file, 10, 10, '0'));
    RefPtr<LabelAtlas> second(LabelAtlas::create("34", file, 10, 10, '0'));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(first->getContentSize(), Size(20, 10));
    support::RecordingRenderer renderer;
    first->visit(renderer, Affine(), 255);
    EXPECT_TRUE(renderer.calls.empty());
  }
}
