/*
 * Converts between frame pixels, whose y grows downwards, and the design coordinates, whose y
 * grows upwards. refit derives the scale and the visible size from the frame, the design size and
 * the policy, and both conversions depend on its results, so it has to run after any of these
 * change.
 */
#include "engine/director/GLView.h"

namespace engine {
GLView* GLView::create(const std::string& name) { return createWithFrameSize(name, Size(640, 960)); }

GLView* GLView::createWithFrameSize(const std::string& name, const Size& framePixels) {
  auto* view = new GLView();
  view->viewName = name;
  view->frameSize = framePixels;
  view->refit();
  return autoreleased(view);
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy newPolicy) {
  designSize = Size(width, height);
  policy = newPolicy;
  refit();
}

void GLView::refit() {
  // A zero size would lead to a division by zero below.
  if (frameSize.width <= 0 || frameSize.height <= 0 || designSize.width <= 0 || designSize.height <= 0) {
    scale = 1;
    visibleSize = designSize;
    return;
  }
  // Computed in double precision, as the launch code picks the policy.
  double w = frameSize.width, h = frameSize.height;
  // The design width is kept and the height follows: a 1280x1920 frame with a 640x1136 design
  // gives scale 2 and a visible size of 640x960.
  if (policy == ResolutionPolicy::FixedWidth) {
    double s = w / designSize.width;
    scale = static_cast<float>(s);
    visibleSize = Size(designSize.width, static_cast<float>(h / s));
  } else {
    // Here the design height is kept and the width follows.
    double s = h / designSize.height;
    scale = static_cast<float>(s);
    visibleSize = Size(static_cast<float>(w / s), designSize.height);
  }
}

Vec2 GLView::viewToDesign(const Vec2& pixel) const {
  return Vec2(pixel.x / scale, visibleSize.height - pixel.y / scale);
}

Vec2 GLView::designToView(const Vec2& point) const {
  return Vec2(point.x * scale, (visibleSize.height - point.y) * scale);
}

}  // namespace engine
