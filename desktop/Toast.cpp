#include "desktop/Toast.h"

#include <algorithm>
#include <cmath>

#include "engine/director/Director.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/text/Label.h"
#include "engine/time/Action.h"

namespace desktop {
namespace {

// A phone's toast: a dark, rounded, translucent box with white text, low in
// the middle of the screen, for about two seconds. Dark enough behind white
// text to read on the brightest background and the darkest alike.
constexpr int kToastTag = 0x7057;
constexpr float kFontSize = 28;
constexpr float kWidestText = 520;      // design units; longer text wraps
constexpr float kPaddingX = 28, kPaddingY = 16;
constexpr float kCornerRadius = 18;
constexpr float kBottomMargin = 150;    // from the bottom of the screen to the box's centre
constexpr std::uint8_t kBoxAlpha = 190;
// The box is drawn at twice its design size so it stays smooth on large windows.
constexpr float kBoxPixelsPerUnit = 2;
constexpr float kFadeIn = 0.15f, kShown = 2.0f, kFadeOut = 0.35f;

// A rounded rectangle of width x height pixels with anti-aliased corners.
engine::Image roundedBox(int width, int height, float radius) {
  engine::Image image;
  image.width = width;
  image.height = height;
  image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Distance outside the rectangle shrunk by the radius, sampled at the pixel's centre.
      float px = x + 0.5f, py = y + 0.5f;
      float dx = std::max({radius - px, px - (width - radius), 0.0f});
      float dy = std::max({radius - py, py - (height - radius), 0.0f});
      std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = p[1] = p[2] = 20;
      // Inside the shrunk rectangle the box is whole: no root to take (a
      // toast's box is tens of thousands of pixels, made in a busy frame).
      if (dx == 0 && dy == 0 && radius >= 0.5f) {
        p[3] = kBoxAlpha;
        continue;
      }
      float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      p[3] = static_cast<std::uint8_t>(std::lround(coverage * kBoxAlpha));
    }
  }
  return image;
}

}  // namespace

void showToast(const std::string& text) {
  engine::Director& director = engine::Director::getInstance();
  engine::Node* overlay = director.getOverlayNode();
  // A new toast replaces the one still showing rather than piling up on it.
  overlay->removeChildByTag(kToastTag);
  if (text.empty()) return;

  auto* label = engine::Label::createWithSystemFont(text, "Arial", kFontSize, engine::Size(), engine::TextHAlignment::Center);
  if (label->getContentSize().width > kWidestText) {
    label->setDimensions(kWidestText, 0);
  }
  engine::Size textSize = label->getContentSize();
  float boxWidth = std::ceil(textSize.width + 2 * kPaddingX), boxHeight = std::ceil(textSize.height + 2 * kPaddingY);

  engine::Texture* boxTexture = engine::Texture::createFromImage(
      roundedBox(static_cast<int>(boxWidth * kBoxPixelsPerUnit), static_cast<int>(boxHeight * kBoxPixelsPerUnit),
                 kCornerRadius * kBoxPixelsPerUnit));
  auto* box = engine::Sprite::createWithTexture(boxTexture);
  box->setScale(1 / kBoxPixelsPerUnit);

  engine::Size visible = director.getVisibleSize();
  auto* toast = engine::Node::create();
  toast->setPosition(visible.width / 2, kBottomMargin);
  toast->addChild(box, 0);
  toast->addChild(label, 1);
  toast->setOpacity(0);
  toast->runAction(engine::Sequence::create(engine::FadeIn::create(kFadeIn), engine::DelayTime::create(kShown),
                                            engine::FadeOut::create(kFadeOut), engine::RemoveSelf::create()));
  overlay->addChild(toast, 0, kToastTag);
}

}  // namespace desktop
