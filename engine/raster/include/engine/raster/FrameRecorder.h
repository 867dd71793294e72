#pragma once
// A frame recorded as draw commands in target pixels, and the rectangles where
// it differs from the frame recorded before it: the part of "repaint only what
// changed" that does not depend on how a renderer paints (the rasteriser into
// pixels, SDL through its renderer).
//
// - A frame: begin, one record per drawTriangles call, then end, which hands
//   the renderer each rectangle to repaint from frame().
// - A pixel outside every damage rectangle is covered, in both frames, by the
//   same commands in the same order, so it keeps its colour. Commands are
//   matched in order, which also catches a change of drawing order.
// - Textures are copied by the recording renderer's TextureCopier; a command
//   holds its texture until finish, so the copy stays valid while painting.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/raster/FrameFit.h"
#include "engine/raster/SoftwarePainter.h"
#include "engine/raster/TextureCopier.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine::raster {

struct DrawCommand {
  RefPtr<Texture> texture;     // held until finish; null for untextured triangles
  TextureCopy* copy = nullptr;  // the recording renderer's copy of texture
  std::uint64_t textureSerial = 0;  // the copy's serial when recorded; 0 untextured
  Blend blend = Blend::Alpha;
  bool isRectangle = false;  // an upright, unturned picture (found only when asked)
  Rectangle rectangle;
  std::uint32_t firstCorner = 0, cornerCount = 0;
  std::uint32_t firstIndex = 0, indexCount = 0;
  PixelRect bounds;  // on the target, with a pixel of margin
  std::uint64_t hash = 0;
};

struct RecordedFrame {
  std::vector<DrawCommand> commands;
  std::vector<Corner> corners;  // in target pixels
  std::vector<int> indices;     // relative to the command's first corner
  void clear() {
    commands.clear();
    corners.clear();
    indices.clear();
  }
};

class FrameRecorder {
 public:
  // How recorded triangles are prepared for the painter.
  enum class Shapes {
    AsGiven,
    // Upright, unturned pictures are marked for the rasteriser's faster
    // rectangle path.
    FindRectangles,
    // SDL's software renderer draws a pair of triangles whose corners form an
    // upright rectangle as a plain rectangle copy, taking the picture's
    // corners from two opposite vertices: a picture turned by a quarter (u
    // running down the screen) comes out unturned. Such textured triangles
    // are moved off the exact rectangle by a sliver of a pixel, so SDL
    // rasterises them as triangles.
    KeepQuarterTurns,
  };
  // Without premultiplied blending (SDL's software renderer knows only its
  // fixed modes) such triangles are recorded as ordinary alpha blending.
  explicit FrameRecorder(Shapes shapes, bool blendsPremultiplied = true)
      : shapes(shapes), blendsPremultiplied(blendsPremultiplied) {}

  // Starts a frame for a target of the given size. A full frame repaints
  // everything; so does a change of target size or fit.
  void begin(const FrameFit& fit, int targetWidth, int targetHeight, bool full);
  // Records one drawTriangles call (see Renderer). Nothing is recorded for a
  // broken mesh (an index past the vertices), a texture without usable pixels
  // or triangles wholly off the target.
  void record(TextureCopier& copier, Texture* texture, const Vertex* vertices, std::size_t vertexCount,
              const std::uint16_t* indices, std::size_t indexCount, BlendMode blend);
  // Ends the frame: paint(rect) repaints each rectangle that differs from the
  // last frame (the whole target for a full frame), in target pixels, from
  // frame(); then the frame is kept to compare the next one with. Returns the
  // rectangles, none when the picture is the same as before; valid until the
  // next begin.
  template <class Paint>
  const std::vector<PixelRect>& end(Paint&& paint) {
    return end(paint, [](const std::vector<PixelRect>&) {});
  }
  // The same, and then hands the rectangles to `after` while the frame's
  // textures (and so their copies) are still held.
  template <class Paint, class After>
  const std::vector<PixelRect>& end(Paint&& paint, After&& after) {
    findDamage();
    for (const PixelRect& rect : damage) paint(rect);
    after(static_cast<const std::vector<PixelRect>&>(damage));
    finish();
    return damage;
  }

  const FrameFit& fit() const { return frameFit; }
  const RecordedFrame& frame() const { return current; }
  // Textures uploaded since begin.
  std::size_t uploads() const { return uploadCount; }

 private:
  void findDamage();
  void addDamage(PixelRect rect);
  void addCommandDamage(const RecordedFrame& frame, const DrawCommand& command);
  void matchCommands();
  // Lets go of the frame's textures; their copies are not needed to compare.
  void finish();

  Shapes shapes;
  bool blendsPremultiplied;
  FrameFit frameFit;
  PixelRect targetRect;
  bool fullFrame = true;
  RecordedFrame current, previous;
  std::vector<PixelRect> damage;
  std::size_t uploadCount = 0;
};

}  // namespace engine::raster
