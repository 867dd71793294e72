// Frames painted by a painter elsewhere from messages (the browser's worker):
// it must paint what the renderer itself would, hold the same pictures the
// writer thinks it holds, and refuse a message it cannot trust.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/raster/FrameMessage.h"
#include "engine/raster/RasterRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "RepaintCheck.h"
#include "support/TestSupport.h"

using engine::BlendMode;
using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;
using engine::raster::drawDirectorFrame;
using engine::raster::FrameMessagePainter;
using engine::raster::FrameMessageWriter;
using engine::raster::kPictureKeep;
using engine::raster::PaintableFrame;
using engine::raster::PixelRect;
using engine::raster::PixelTarget;
using engine::raster::RasterRenderer;

namespace {

using raster_test::kUntouched;

// Messages, buffers and reference repaints here share this one size, and differences() steps
// through its expected rows by kWidth, so a reference painted at another width would be read
// askew.
constexpr int kWidth = 640, kHeight = 960;

// Every texel different, so a picture sent wrong (shifted, cut, its rows
// swapped) cannot paint the same pixels.
Texture* patternTexture(int width, int height, std::uint8_t alpha) {
  // Red is x * 4 and green y * 4 in a byte, so texels stay distinct only up to 64 a side: the
  // widest picture here, 60, ends at 59 * 4 = 236, while x = 64 would wrap to 0 and repeat the
  // first column.
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y * 4),
                                           static_cast<std::uint8_t>((x + y) * 2), alpha});
    }
  }
  return Texture::createFromImage(image);
}

// Counts unequal pixels, reading the target by its own pitch and the expected picture as packed
// rows of kWidth. A target of no rows counts 0, so the tests first assert that a frame was
// painted.
std::size_t differences(const PixelTarget& target, const std::vector<std::uint32_t>& expected) {
  std::size_t count = 0;
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) count += target.pixels[y * target.pitch + x] != expected[y * kWidth + x];
  }
  return count;
}

// The renderer and writer stand for the page, the painter for the far side. All three live through
// a whole test, so the first frame carries the pictures and later ones only what changed.
class FrameMessageTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The opaque ground and the four sprites put plain, turned, translucent, additive and
    // premultiplied drawing into the first message. The sizes and places matter to the tests
    // below, such as the glow's 40 x 40 texels.
    scene()->addChild(engine::LayerColor::create(Color4B{20, 20, 60, 255}));
    mover = sprite(patternTexture(48, 40, 255), Vec2(100, 100));
    turned = sprite(patternTexture(60, 30, 200), Vec2(320, 500));
    turned->setRotation(30);
    glow = sprite(patternTexture(40, 40, 128), Vec2(400, 300));
    glow->setBlendMode(BlendMode::Additive);
    sprite(patternTexture(32, 32, 90), Vec2(200, 700))->setBlendMode(BlendMode::Premultiplied);
  }

  Sprite* sprite(Texture* texture, Vec2 at) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setPosition(at);
    scene()->addChild(s);
    return s;
  }

  // One frame recorded here and painted by the far painter; the target here
  // must stay untouched.
  bool sendFrame() {
    std::vector<std::uint32_t> here(static_cast<std::size_t>(kWidth) * kHeight, kUntouched);
    bool painted = false;
    drawDirectorFrame(Director::getInstance(), renderer, PixelTarget{here.data(), kWidth, kHeight, kWidth}, false,
                      false, [&](const PaintableFrame& frame, const std::vector<PixelRect>& changed) {
                        // With nothing changed no message is written: the result stays false and
                        // last keeps the previous message. A test asserting sendFrame() therefore
                        // also demands that its change repainted something.
                        if (changed.empty()) return;
                        last = writer.write(frame, changed, kWidth, kHeight);
                        painted = painter.paint(last.data(), last.size());
                      });
    // One failure is enough, so the loop stops at the first painted pixel instead of reporting up
    // to 640 * 960 = 614400 of them.
    for (std::uint32_t p : here) {
      if (p != kUntouched) {
        ADD_FAILURE() << "the page's own target was painted";
        break;
      }
    }
    return painted;
  }

  RasterRenderer renderer;
  FrameMessageWriter writer;
  FrameMessagePainter painter;
  std::vector<std::uint32_t> last;
  Sprite* mover = nullptr;
  Sprite* turned = nullptr;
  Sprite* glow = nullptr;
};

TEST_F(FrameMessageTest, ThePainterElsewherePaintsWhatTheRendererWould) {
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  Texture* other = patternTexture(24, 24, 255);
  // Held by the test because five frames go by before a sprite shows this texture.
  other->retain();
  const Change changes[] = {
      {"the first frame", [] {}},
      {"a sprite moved", [&] { mover->setPosition(130, 90); }},
      {"a turned sprite turned further", [&] { turned->setRotation(75); }},
      {"an additive glow faded", [&] { glow->setOpacity(100); }},
      {"a part of a picture, flipped", [&] {
         mover->setTextureRect(engine::Rect(8, 4, 30, 20));
         mover->setFlippedX(true);
       }},
      {"a sprite shows another picture", [&] { mover->setTexture(other); }},
      {"a sprite went", [&] { glow->setVisible(false); }},
      {"it came back", [&] { glow->setVisible(true); }},
  };
  // The changes add up on one scene, so their order counts: the glow has to be hidden before it
  // can come back.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    ASSERT_TRUE(sendFrame());
    // The painter's target has gathered partial repaints since the first frame, while the
    // reference is painted whole by a new renderer. A stale pixel left outside the changed
    // rectangles is thus counted too.
    EXPECT_EQ(differences(painter.target(), raster_test::fullRepaint(kWidth, kHeight)), 0u);
    EXPECT_EQ(painter.picturesHeld(), writer.picturesHeld());
  }
  other->release();
}

// A picture out of use is let go of by both sides after kPictureKeep
// messages, and sent again when it is back; until then it is not resent.
TEST_F(FrameMessageTest, APictureOutOfUseIsForgottenByBothSidesAndSentAgain) {
  ASSERT_TRUE(sendFrame());
  std::size_t all = painter.picturesHeld();
  glow->setVisible(false);
  ASSERT_TRUE(sendFrame());
  glow->setVisible(true);
  ASSERT_TRUE(sendFrame());
  // The size of a frame that brings the glow back while both sides still hold its picture, so
  // without its texels; the later return is measured against it.
  std::size_t withGlow = last.size();
  glow->setVisible(false);
  for (std::uint64_t i = 0; i < kPictureKeep; ++i) {
    // Some move is needed for a message to go out. At i = 0 the mover is still at 100 and hiding
    // the glow is the change; after that x runs 101 to 106 and drops back to 100 at i = 7.
    mover->setPosition(100 + static_cast<float>(i % 7), 100);
    ASSERT_TRUE(sendFrame());
  }
  EXPECT_EQ(painter.picturesHeld(), all - 1);
  EXPECT_EQ(writer.picturesHeld(), all - 1);
  mover->setPosition(100, 100);
  glow->setVisible(true);
  ASSERT_TRUE(sendFrame());
  // A texel takes one word, so resending the glow adds 1600 words besides the few that announce
  // the picture.
  EXPECT_GT(last.size(), withGlow + 40 * 40) << "the glow's 40 x 40 texels came again";
  EXPECT_EQ(painter.picturesHeld(), all);
  EXPECT_EQ(differences(painter.target(), raster_test::fullRepaint(kWidth, kHeight)), 0u);
}

// Decoded ahead (in an idle moment), a picture can go to the painter before
// any frame shows it: the frame that first does then carries no pixels.
TEST_F(FrameMessageTest, APictureSentAheadIsNotSentAgainWithTheFrameShowingIt) {
  ASSERT_TRUE(sendFrame());
  Texture* later = patternTexture(50, 20, 255);
  std::uint64_t serial = 0;
  const engine::raster::Picture* picture = renderer.preparePicture(*later, &serial);
  ASSERT_NE(picture, nullptr);
  std::vector<std::uint32_t> ahead = writer.writeAhead(serial, *picture, kWidth, kHeight);
  ASSERT_FALSE(ahead.empty());
  // A message with pictures only is accepted, though it paints no rectangle.
  ASSERT_TRUE(painter.paint(ahead.data(), ahead.size()));
  EXPECT_TRUE(painter.painted().empty());
  EXPECT_TRUE(writer.writeAhead(serial, *picture, kWidth, kHeight).empty()) << "held already";

  sprite(later, Vec2(500, 600));
  ASSERT_TRUE(sendFrame());
  EXPECT_EQ(last[7], 0u) << "pictures carried by the frame";
  EXPECT_EQ(differences(painter.target(), raster_test::fullRepaint(kWidth, kHeight)), 0u);
  EXPECT_EQ(painter.picturesHeld(), writer.picturesHeld());
}

TEST_F(FrameMessageTest, AMessageThatCannotBeTrustedPaintsNothing) {
  ASSERT_TRUE(sendFrame());
  mover->setPosition(200, 200);
  ASSERT_TRUE(sendFrame());
  const std::vector<std::uint32_t> good = last;
  std::size_t held = painter.picturesHeld();
  // Word offsets: the header is 12 words (counts at 7..11); a command is 21.
  std::size_t pictures = good[7], commands = good[8], corners = good[9], indices = good[10];
  // Without pictures the commands start right after the header, which the offsets below rely on.
  ASSERT_EQ(pictures, 0u) << "a second frame sends no pictures";
  // With 2 commands, 8 corners and 12 indices, say, corners would start at 12 + 42 = 54, indices
  // at 54 + 40 = 94 and damage at 106.
  const std::size_t firstCommand = 12, firstCorner = firstCommand + commands * 21;
  const std::size_t firstIndex = firstCorner + corners * 5, firstDamage = firstIndex + indices;
  // Checks the offsets against the real length, so a changed layout fails here instead of making
  // the rows damage the wrong words.
  ASSERT_EQ(good.size(), firstDamage + good[11] * 4);
  mover->setPosition(300, 300);
  ASSERT_TRUE(sendFrame());
  const std::vector<std::uint32_t> moved = last;

  struct Row {
    const char* what;
    std::function<void(std::vector<std::uint32_t>&)> damage;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::uint32_t nanWord;
  // Corners travel as the bits of their floats, so the NaN is copied bit by bit; a numeric
  // conversion would not keep it.
  std::memcpy(&nanWord, &nan, 4);
  const Row rows[] = {
      {"cut short", [](auto& m) { m.pop_back(); }},
      {"a word too many", [](auto& m) { m.push_back(0); }},
      {"not a frame", [](auto& m) { m[0] ^= 1; }},
      {"a target of no width", [](auto& m) { m[1] = 0; }},
      {"a picture unknown to the painter", [&](auto& m) { m[firstCommand + 21] += 1000; }},
      {"a blend that does not exist", [&](auto& m) { m[firstCommand + 2] = 9; }},
      {"corners past the frame's", [&](auto& m) { m[firstCommand + 14] = static_cast<std::uint32_t>(corners + 1); }},
      {"an index past the command's corners", [&](auto& m) { m[firstIndex] = 1000; }},
      {"a corner that is not a number", [&](auto& m) { m[firstCorner] = nanWord; }},
      {"a rectangle reaching past the target", [&](auto& m) { m[firstDamage + 2] = kWidth + 1; }},
      {"a rectangle of negative width", [&](auto& m) { m[firstDamage + 2] = static_cast<std::uint32_t>(-4); }},
      {"a huge picture announced", [&](auto& m) {
         m[7] = 1;
         // Announces 16384 * 16384 = 268435456 texels that do not follow in the message.
         m.insert(m.begin() + 12, {77u, 0u, 16384u, 16384u});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new copy for each row, so that a refusal is owed to that row's damage alone.
    std::vector<std::uint32_t> message = good;
    row.damage(message);
    EXPECT_FALSE(painter.paint(message.data(), message.size()));
    // A refused message must leave the held pictures as they were, or the writer would count on
    // pictures the painter lacks.
    EXPECT_EQ(painter.picturesHeld(), held);
  }
  EXPECT_FALSE(painter.paint(nullptr, 0));
  // Nothing the damaged messages did stands in the way of the next good one.
  ASSERT_TRUE(painter.paint(moved.data(), moved.size()));
  // The scene has not changed since this message was recorded, so the reference still fits it, and
  // stray pixels from a refused message would show.
  EXPECT_EQ(differences(painter.target(), raster_test::fullRepaint(kWidth, kHeight)), 0u);
}

}  // namespace
