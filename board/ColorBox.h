#pragma once
// One star tile of the board: a sprite that shows the picture of its colour
// and remembers the colour code.
//
// - Colour codes: 1 blue, 2 green, 3 purple, 4 red, 5 yellow; any other code
//   gives a star without a picture (the board never asks for one).
// - Anchored at (0, 0): the position is the bottom-left corner of the star's
//   64 x 64 cell, so the centre is position + (32, 32).
// - Auto-released. The run scene holds it as a child; the board grid only
//   points at it; star lists (RefVector) retain it while it is in them.

#include <string>

#include "engine/node/Sprite.h"

class ColorBox : public engine::Sprite {
 public:
  // A star of colour `colour`, auto-released; null only if init fails.
  static ColorBox* create(int colour);
  ~ColorBox() override;

  // Loads the picture of `color` (none for codes outside 1..5) and anchors the
  // star at its bottom-left corner. Always true.
  bool init() override;

  // Stores the code; for 1..5 also shows that colour's picture (the sprite
  // takes the picture's size, keeps position, anchor and scale). Other codes
  // change only the stored code.
  using engine::Sprite::setColor;
  void setColor(int colour);
  int getColor() const { return color; }

  // Leaves the scene with cleanup (running actions stop). The star dies once
  // nothing else retains it.
  void deleteBox();
  // Endless pulse: to 0.8 in 1 s, back to 1.0 in 1 s, until the star's
  // actions are stopped or it is removed.
  void doStandByAnimation();

  // Colour code 1..5; hides the node's tint colour of the same name on purpose.
  int color = 0;
  // Pictures and the pop effect of a colour; "" outside 1..5.
  static std::string imageFor(int colour);
  static std::string highlightedImageFor(int colour);
  static std::string particleFor(int colour);

 protected:
  ColorBox() = default;
};
