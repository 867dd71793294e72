#pragma once
// The drawing surface and the fit of the design resolution to it.
//
// Fixed width: the design width fills the surface's width and the visible
// height follows the surface's aspect. Fixed height: the design height fills
// the surface's height and the visible width follows. The design origin is the
// bottom-left corner of the surface in both.

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

enum class ResolutionPolicy { FixedWidth, FixedHeight };

class GLView : public Ref {
 public:
  // A 640 x 960 pixel view.
  static GLView* create(const std::string& viewName);
  static GLView* createWithFrameSize(const std::string& viewName, const Size& framePixels);

  const std::string& getViewName() const { return viewName; }
  // Device pixels.
  const Size& getFrameSize() const { return frameSize; }

  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  ResolutionPolicy getResolutionPolicy() const { return policy; }
  // Design units visible on the surface (at least the design size).
  const Size& getVisibleSize() const { return visibleSize; }
  // Device pixels per design unit.
  float getScale() const { return scale; }

  // A point on the surface (pixels, y down from the top) in design units, y up.
  Vec2 viewToDesign(const Vec2& pixel) const;
  Vec2 designToView(const Vec2& point) const;

 private:
  GLView() = default;
  void refit();
  std::string viewName;
  Size frameSize{640, 960};
  Size designSize{640, 960};
  Size visibleSize{640, 960};
  ResolutionPolicy policy = ResolutionPolicy::FixedWidth;
  float scale = 1;
};

}  // namespace engine
