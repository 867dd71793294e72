// The device frame placed in windows and pictures of other sizes, and the way
// back from a window pixel to the frame pixel the game's touch handling expects.

#include <gtest/gtest.h>

#include "engine/director/GLView.h"
#include "engine/raster/FrameFit.h"

using engine::GLView;
using engine::ResolutionPolicy;
using engine::Size;
using engine::Vec2;
using engine::raster::fitFrame;
using engine::raster::fitWithin;
using engine::raster::PixelRect;

namespace {

// Views are auto-released; the pool is drained after each case.
class FrameFit : public ::testing::Test {
 protected:
  void TearDown() override { engine::AutoreleasePool::shared().drain(); }
};

// A row's last two fields are what fitFrame must return: the rectangle the frame fills in the
// target, and how many target pixels one design unit covers there.
struct FitRow {
  const char* what;
  Size frame;
  ResolutionPolicy policy;
  int targetWidth, targetHeight;
  PixelRect picture;
  float pixelsPerUnit;
};

// The frame is scaled by the smaller of the two side ratios, and what is left over is split
// evenly. For the phone frame that is 1000 / 1280 = 0.78125: the width 562.5 rounds to 563, and
// half of the remaining 437 gives a left edge of 218. Its pixels per unit also carry the view's
// own scale, 720 / 640.
const FitRow kFits[] = {
    {"the frame's own size", {640, 960}, ResolutionPolicy::FixedWidth, 640, 960, {0, 0, 640, 960}, 1},
    {"a HiDPI drawable of twice the size", {640, 960}, ResolutionPolicy::FixedWidth, 1280, 1920, {0, 0, 1280, 1920}, 2},
    {"a wider window: bars left and right", {640, 960}, ResolutionPolicy::FixedWidth, 800, 960, {80, 0, 640, 960}, 1},
    {"a taller window: bars above and below", {640, 960}, ResolutionPolicy::FixedWidth, 640, 1200, {0, 120, 640, 960}, 1},
    {"a window shrunk to half", {640, 960}, ResolutionPolicy::FixedWidth, 320, 480, {0, 0, 320, 480}, 0.5f},
    {"a 3:4 tablet frame (fixed height) at half size", {768, 1024}, ResolutionPolicy::FixedHeight, 384, 512,
     {0, 0, 384, 512}, 0.5f * 1024 / 960},
    {"a tall phone frame in a square window", {720, 1280}, ResolutionPolicy::FixedWidth, 1000, 1000,
     {218, 0, 563, 1000}, 1000.0f / 1280 * 720 / 640},
};

GLView* viewFor(const FitRow& row) {
  // The design size is the same 640 x 960 in all rows, so the policy and the frame size alone
  // decide getScale(): 1.125 for the phone frame by width, 1024 / 960 for the tablet by height.
  GLView* view = GLView::createWithFrameSize("test", row.frame);
  view->setDesignResolutionSize(640, 960, row.policy);
  return view;
}

TEST_F(FrameFit, TheFrameIsScaledToFitCentredAndKeepsItsAspect) {
  for (const FitRow& row : kFits) {
    SCOPED_TRACE(row.what);
    engine::RefPtr<GLView> view(viewFor(row));
    auto fit = fitFrame(row.frame, view->getScale(), row.targetWidth, row.targetHeight);
    EXPECT_EQ(fit.picture, row.picture);
    EXPECT_NEAR(fit.pixelsPerUnit, row.pixelsPerUnit, 1e-4);
  }
}

TEST_F(FrameFit, AWindowPixelMapsBackToTheFramePixelOfTheSameDesignPoint) {
  const Vec2 designPoints[] = {{0, 0}, {640, 960}, {32, 32}, {320, 480}, {600, 100}};
  for (const FitRow& row : kFits) {
    SCOPED_TRACE(row.what);
    engine::RefPtr<GLView> view(viewFor(row));
    auto fit = fitFrame(row.frame, view->getScale(), row.targetWidth, row.targetHeight);
    for (Vec2 design : designPoints) {
      // Two routes from one design point must meet: through the window and back to the frame, and
      // straight through the view.
      Vec2 viaWindow = fit.targetToFrame(fit.designToTarget(design));
      Vec2 direct = view->designToView(design);
      // Within a pixel of the frame: the picture's size is rounded to whole pixels.
      EXPECT_NEAR(viaWindow.x, direct.x, 1.0) << "design x " << design.x;
      EXPECT_NEAR(viaWindow.y, direct.y, 1.0) << "design y " << design.y;
    }
  }
}

TEST_F(FrameFit, OnlyPixelsOfThePictureCountAsInsideIt) {
  // The picture spans x from 80 up to but not including 720, so both bar edges are tested on the
  // last pixel out and the first pixel in.
  auto fit = fitFrame({640, 960}, 1, 800, 960);
  EXPECT_FALSE(fit.isInsidePicture({79, 500}));
  EXPECT_TRUE(fit.isInsidePicture({80, 500}));
  EXPECT_TRUE(fit.isInsidePicture({719, 0}));
  EXPECT_FALSE(fit.isInsidePicture({720, 0}));
}

TEST_F(FrameFit, ANothingSizedTargetGetsAnEmptyPicture) {
  EXPECT_EQ(fitFrame({640, 960}, 1, 0, 960).picture, (PixelRect{0, 0, 0, 0}));
  EXPECT_EQ(fitFrame({0, 0}, 1, 640, 960).picture, (PixelRect{0, 0, 0, 0}));
}

TEST_F(FrameFit, TheWindowShrinksToTheDisplayButNeverGrows) {
  struct Row {
    // The 1280 x 752 display scales the frame by 752 / 960, and the width of 501.3 becomes 501. A
    // display of size zero leaves the frame as it is.
    Size frame, display, window;
  } rows[] = {
      {{640, 960}, {1920, 1080}, {640, 960}},
      {{640, 960}, {1280, 752}, {501, 752}},
      {{1080, 1920}, {1920, 1032}, {580, 1032}},
      {{640, 960}, {0, 0}, {640, 960}},
  };
  for (const Row& row : rows) {
    Size window = fitWithin(row.frame, row.display);
    EXPECT_EQ(window, row.window) << row.display.width << "x" << row.display.height;
  }
}

}  // namespace
