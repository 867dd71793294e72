#pragma once
// The run scene's drawing order, back to front, in one table: a new child
// finds its place among the others here instead of guessing a number. Equal
// values draw in the order the children were added.

namespace ZOrder {

constexpr int kBackground = 0;  // also the target text and the intro banners
constexpr int kHudMenu = 2;
constexpr int kStars = 3;
constexpr int kHudLabels = 3;
// Above the stars: on a 960-high screen the tip box is centred over the
// board's top row, and at the stars' own level they would hide its text.
constexpr int kTipBox = 4;
constexpr int kEndBanner = 4;
// Above the stars and the end-of-turn banner, below the pop bursts.
constexpr int kHoverOutline = 4;
constexpr int kPopBursts = 5;
constexpr int kBombExplosion = 8;
constexpr int kRainbowSwirl = 9;
constexpr int kPraise = 20;
constexpr int kLevelClear = 21;
constexpr int kChest = 49;
constexpr int kPauseDialog = 50;
constexpr int kContinueLayer = 100;
constexpr int kDigitAtlases = 100;
constexpr int kResultLayer = 200;

// Inside the tip box: its text over the box's picture.
constexpr int kTipText = 3;

}  // namespace ZOrder
