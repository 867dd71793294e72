// The desktop's toast: a dark rounded box with white text at the bottom
// centre, readable on light and dark screens, gone after about two seconds.

#include <gtest/gtest.h>

#include "Pictures.h"
#include "desktop/Toast.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/sdl/OffscreenCanvas.h"
#include "support/TestSupport.h"

using engine::Color4B;
using engine::Director;
using engine::Image;

namespace {

class ToastTest : public support::EngineTest {
 protected:
  Image drawnOver(Color4B background) {
    scene()->removeAllChildren();
    scene()->addChild(engine::LayerColor::create(background));
    auto canvas = engine::sdl::OffscreenCanvas::create(640, 960);
    canvas->draw(Director::getInstance(), true);
    return canvas->readPixels();
  }
  std::size_t overlayChildren() { return Director::getInstance().getOverlayNode()->getChildrenCount(); }
};

// Pixel rows of the box: its centre is 150 design units above the bottom.
constexpr int kBoxCentreY = 960 - 150;

TEST_F(ToastTest, ShowsWhiteTextOnADarkBoxAtTheBottomCentreOverAnyBackground) {
  desktop::showToast("成功获得5颗星钻");
  advance(0.5);
  for (Color4B background : {Color4B{255, 255, 255, 255}, Color4B{0, 0, 0, 255}, Color4B{250, 220, 40, 255}}) {
    SCOPED_TRACE(pictures::describe(background));
    Image image = drawnOver(background);
    // Just inside the box's top edge, above the text: darkened background.
    double boxEdge = pictures::meanBrightness(image, 300, kBoxCentreY - 28, 40, 4);
    EXPECT_LT(boxEdge, 90);
    // The text: bright pixels inside the box.
    std::size_t bright = 0, darkAround = 0;
    for (int y = kBoxCentreY - 20; y < kBoxCentreY + 20; ++y) {
      for (int x = 160; x < 480; ++x) {
        Color4B c = pictures::pixel(image, x, y);
        bright += c.r > 220 && c.g > 220 && c.b > 220;
        darkAround += (c.r + c.g + c.b) / 3 < 90;
      }
    }
    EXPECT_GT(bright, 300u) << "white glyphs";
    EXPECT_GT(darkAround, bright) << "on a dark box";
    // Far from the box the screen is untouched.
    EXPECT_EQ(pictures::pixel(image, 10, kBoxCentreY), background);
    EXPECT_EQ(pictures::pixel(image, 320, 300), background);
  }
}

TEST_F(ToastTest, GoesAwayAfterAboutTwoSeconds) {
  desktop::showToast("星钻不足");
  advance(2.0);
  EXPECT_EQ(overlayChildren(), 1u);
  advance(1.0);
  EXPECT_EQ(overlayChildren(), 0u);
  Image image = drawnOver(Color4B{255, 255, 255, 255});
  EXPECT_EQ(pictures::shareOfCommonestColour(image), 1.0);
}

TEST_F(ToastTest, ANewToastReplacesTheOneShowing) {
  desktop::showToast("第一条");
  advance(0.5);
  desktop::showToast("第二条");
  step();
  EXPECT_EQ(overlayChildren(), 1u);
  advance(2.2);
  EXPECT_EQ(overlayChildren(), 1u) << "the second toast has its own two seconds";
}

TEST_F(ToastTest, LongTextWrapsInsideTheScreen) {
  desktop::showToast(std::string(60, 'W') + "很长很长很长的一句话很长很长很长的一句话");
  advance(0.5);
  Image image = drawnOver(Color4B{255, 255, 255, 255});
  // The box stays clear of the screen's sides.
  EXPECT_EQ(pictures::pixel(image, 5, kBoxCentreY), (Color4B{255, 255, 255, 255}));
  EXPECT_EQ(pictures::pixel(image, 634, kBoxCentreY), (Color4B{255, 255, 255, 255}));
}

}  // namespace
