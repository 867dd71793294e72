/*
 * Turns a colour code into a star sprite through one table of picture and particle names. Creation
 * and recolouring both take their picture from imageFor. Codes outside 1 to 5 are tested for
 * before the table is indexed.
 */
#include "board/ColorBox.h"

#include <array>

#include "board/Board.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/time/Action.h"

namespace {

struct ColourFiles {
  const char* image;
  const char* highlighted;
  const char* particle;
};

// Indexed by colour code - 1.
constexpr std::array<ColourFiles, 5> kColourFiles{{
    {"star_blue.png", "star_blue_heart.png", "blue.plist"},
    {"star_green.png", "star_green_heart.png", "green.plist"},
    {"star_purple.png", "star_purple_heart.png", "purple.plist"},
    {"star_red.png", "star_red_heart.png", "red.plist"},
    {"star_yellow.png", "star_yellow_heart.png", "yellow.plist"},
}};

}  // namespace

ColorBox* ColorBox::create(int colour) {
  auto* box = new ColorBox();
  // Set before init, which chooses the picture from this field; at 0 the star would come up
  // without one.
  box->color = colour;
  if (!box->init()) {
    delete box;
    return nullptr;
  }
  return engine::autoreleased(box);
}

ColorBox::~ColorBox() = default;

bool ColorBox::init() {
  if (board::isStarColour(color)) {
    initWithFile(imageFor(color));
  } else {
    Sprite::init();
  }
  setAnchorPoint(engine::Vec2(0, 0));
  return true;
}

void ColorBox::setColor(int colour) {
  color = colour;
  if (board::isStarColour(colour)) setTexture(imageFor(colour));
}

// The parent's reference may be the last one, so the star can be destroyed inside this call.
void ColorBox::deleteBox() { removeFromParent(); }

void ColorBox::doStandByAnimation() {
  auto* pulse = engine::Sequence::create(engine::ScaleTo::create(1.0f, 0.8f), engine::ScaleTo::create(1.0f, 1.0f));
  runAction(engine::RepeatForever::create(pulse));
}

std::string ColorBox::imageFor(int colour) {
  // Code 4 reads entry 3, star_red.png; 0 or 6 gives an empty name.
  return board::isStarColour(colour) ? kColourFiles[colour - 1].image : "";
}

std::string ColorBox::highlightedImageFor(int colour) {
  return board::isStarColour(colour) ? kColourFiles[colour - 1].highlighted : "";
}

std::string ColorBox::particleFor(int colour) {
  return board::isStarColour(colour) ? kColourFiles[colour - 1].particle : "";
}
