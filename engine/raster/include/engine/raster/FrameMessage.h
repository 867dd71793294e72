#pragma once
// A recorded frame as one message of 32-bit words, for a painter on another
// thread (the browser's worker) that keeps its own copies of the pictures:
// the page's thread then records and compares frames, and the painting,
// most of a busy frame's cost, happens there.
//
// - A message carries the target's size, the frame's commands, corners and
//   indices, the rectangles to repaint, and the pixels of each picture the
//   painter does not hold yet (a picture is known by its copy's serial,
//   which is new for every upload).
// - A picture can also go ahead in a message of its own, with no commands:
//   the moment it is decoded, rather than in the busy frame that first shows it.
// - Both sides forget a picture that no message has used for kPictureKeep
//   messages, by the same count, so the writer always knows what the painter
//   holds (a picture sent ahead counts as used by its message). Pictures that come and go (a blinking sprite) are not sent again
//   and again; a screen left behind is let go of.
// - The painter checks every count, range and reference: a message it cannot
//   trust paints nothing and says so. After that the two sides no longer
//   agree on the pictures held; the writer must be reset and the painter
//   made anew.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/raster/FrameFit.h"
#include "engine/raster/FrameRecorder.h"
#include "engine/raster/RegionPainter.h"
#include "engine/raster/SoftwarePainter.h"

namespace engine::raster {

// Messages a picture stays held for after its last use: about two seconds of frames.
constexpr std::uint64_t kPictureKeep = 120;

class FrameMessageWriter {
 public:
  // The message painting `damage` (rectangles within a width x height
  // target) from the frame; valid until the next write.
  const std::vector<std::uint32_t>& write(const PaintableFrame& frame, const std::vector<PixelRect>& damage, int width,
                                          int height);
  // A message of one picture alone, sent ahead of the frames that will show
  // it (it counts as used now); empty when the painter holds it already.
  const std::vector<std::uint32_t>& writeAhead(std::uint64_t serial, const Picture& picture, int width, int height);
  // Forgets which pictures the painter holds (it was made anew).
  void reset();
  // Pictures the painter holds now.
  std::size_t picturesHeld() const { return lastUse.size(); }

 private:
  std::vector<std::uint32_t> words;
  std::vector<std::size_t> newPictures;  // commands whose pictures go with the message
  std::unordered_map<std::uint64_t, std::uint64_t> lastUse;  // serial -> message
  std::uint64_t messages = 0;
};

class FrameMessagePainter {
 public:
  // Paints the message's rectangles into this painter's own target; false
  // (nothing painted, the pictures held unchanged) when the message cannot
  // be trusted.
  bool paint(const std::uint32_t* words, std::size_t count);
  // The target (ARGB words, width x height) and the rectangles the last
  // message repainted.
  const PixelTarget& target() const { return pixels; }
  const std::vector<PixelRect>& painted() const { return damage; }
  std::size_t picturesHeld() const { return held.size(); }

 private:
  struct HeldPicture {
    Picture picture;
    std::uint64_t lastUse = 0;
  };
  std::unordered_map<std::uint64_t, HeldPicture> held;
  std::vector<std::uint32_t> frameWords;
  PixelTarget pixels;
  RecordedFrame frame;
  std::vector<Picture*> pictures;
  std::vector<PixelRect> damage;
  std::uint64_t messages = 0;
};

}  // namespace engine::raster
