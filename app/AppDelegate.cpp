/*
 * At launch the director is given a view if it has none and the view its design resolution; only
 * then is the first scene built and run, so scene code finds the screen already fitted.
 */
#include "app/AppDelegate.h"

#include "app/FirstScene.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/node/Scene.h"

using engine::Director;
using engine::GLView;
using engine::ResolutionPolicy;

namespace {
constexpr float kDesignWidth = 640;
constexpr float kDesignHeight = 960;
}  // namespace

AppDelegate::~AppDelegate() = default;

// Screens wider than 2 : 3 keep the full design height and show more width;
// 2 : 3 and taller keep the full design width and show more height.
static ResolutionPolicy policyForFrame(double width, double height) {
  // Compares the shape without dividing by a side: 1170 x 2532 gives 844 against 585, so
  // FixedWidth. 640 x 960 gives 320 on both sides and also takes FixedWidth.
  return height / 3 < width / 2 ? ResolutionPolicy::FixedHeight : ResolutionPolicy::FixedWidth;
}

bool AppDelegate::applicationDidFinishLaunching() {
  Director& director = Director::getInstance();
  GLView* view = director.getOpenGLView();
  // A view set before launch is kept, with its own frame size.
  if (!view) {
    view = GLView::create("My Game");
    director.setOpenGLView(view);
  }
  engine::Size frame = view->getFrameSize();
  view->setDesignResolutionSize(kDesignWidth, kDesignHeight, policyForFrame(frame.width, frame.height));
  director.setAnimationInterval(1.0 / 60);
  director.runWithScene(createFirstScene());
  return true;
}

void AppDelegate::applicationDidEnterBackground() { Director::getInstance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { Director::getInstance().startAnimation(); }
