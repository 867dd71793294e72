// The fit of the 640 x 960 design to device screens, and touches in design units.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "engine/Engine.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// Real launches and queued touches check how screen pixels map to design units. The first test
// launches the app on one screen after another and reads the policy and visible size it ends up
// with; the second sends raw pixel positions through the event dispatcher and looks at what a
// listener receives.
class ResolutionTest : public support::EngineTest {};

TEST_F(ResolutionTest, LaunchPicksThePolicyByAspectAndTheVisibleSizeFollows) {
  struct Case {
    float width, height;
    ResolutionPolicy policy;
    float visibleWidth, visibleHeight;
  };
  const Case cases[] = {
      {640, 960, ResolutionPolicy::FixedWidth, 640, 960},
      {768, 1024, ResolutionPolicy::FixedHeight, 720, 960},
      // 640 units across 720 pixels: 1280 pixels are 640 * 1280 / 720 units high.
      {720, 1280, ResolutionPolicy::FixedWidth, 640, 1137.7778f},
      {720, 1920, ResolutionPolicy::FixedWidth, 640, 1706.6667f},
      {1536, 2048, ResolutionPolicy::FixedHeight, 720, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    // Drops the view and scene of the previous row. The new view has to be in place before the
    // launch, which fits the design to it.
    Director::getInstance().reset();
    Director::getInstance().setOpenGLView(GLView::createWithFrameSize("test", Size(c.width, c.height)));
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    GLView* view = Director::getInstance().getOpenGLView();
    EXPECT_EQ(view->getResolutionPolicy(), c.policy);
    // A screen wider in shape than 640 x 960 keeps the height: 768 x 1024 shows 960 * 768 / 1024 =
    // 720 units across.
    EXPECT_NEAR(Director::getInstance().getVisibleSize().width, c.visibleWidth, 0.01);
    EXPECT_NEAR(Director::getInstance().getVisibleSize().height, c.visibleHeight, 0.01);
    EXPECT_DOUBLE_EQ(Director::getInstance().getAnimationInterval(), 1.0 / 60);
    EXPECT_NE(Director::getInstance().getRunningScene(), nullptr);
  }
}

TEST_F(ResolutionTest, TouchesArriveInDesignUnitsWithTheOriginBottomLeft) {
  useScreen(720, 1280);  // 1.125 pixels a unit, 1137.8 units high
  // Outside the screen, so a touch that never arrives fails the checks.
  Vec2 seen(-1, -1);
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](Touch* touch, Event*) {
    seen = touch->getLocation();
    return true;
  };
  Director::getInstance().getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
  Director::getInstance().queueTouch(TouchPhase::Began, 0, Vec2(360, 1280));  // bottom centre of the screen
  // Queued touches reach listeners only when a frame runs. Pixels count down from the top, so y
  // 1280 becomes 0, and x is 360 / 1.125 = 320.
  step();
  EXPECT_NEAR(seen.x, 320, 1e-3);
  EXPECT_NEAR(seen.y, 0, 1e-3);
  Director::getInstance().queueTouch(TouchPhase::Ended, 0, Vec2(360, 1280));
  Director::getInstance().queueTouch(TouchPhase::Began, 1, Vec2(0, 0));  // top-left corner
  step();
  EXPECT_NEAR(seen.x, 0, 1e-3);
  EXPECT_NEAR(seen.y, 1137.778, 1e-2);
}

}  // namespace
