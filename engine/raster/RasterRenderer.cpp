/*
 * Records a frame's triangles as commands, then repaints the target regions that differ from the
 * frame before. A frame runs in a fixed order: beginFrame sets the fit and target, drawTriangles
 * adds commands, and endFrame paints the changed regions, hands the frame on, or both. The state
 * kept between frames is what makes partial repaints possible: the recorder, the texture copies
 * and the last target. drawDirectorFrame runs the whole sequence for one scene.
 */
#include "engine/raster/RasterRenderer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/raster/FrameRecorder.h"
#include "engine/raster/TextureCopier.h"
#include "engine/render/Image.h"

namespace engine::raster {
namespace {

// makeCopy creates every copy as this type, which is what makes the static casts from TextureCopy
// below valid.
struct PictureCopy final : TextureCopy {
  Picture picture;
};

class PictureCopier final : public TextureCopier {
 protected:
  std::unique_ptr<TextureCopy> makeCopy() const override { return std::make_unique<PictureCopy>(); }
  bool upload(TextureCopy& copy, const Image& image) override {
    static_cast<PictureCopy&>(copy).picture = makePicture(image.rgba.data(), image.width, image.height);
    return true;
  }
  bool decodesFiles() const override { return true; }
  // Returns false when the file can't be decoded or its size differs from the expected one; copy
  // and opaque are then left as they were.
  bool uploadFile(TextureCopy& copy, const std::string& path, int width, int height, bool& opaque) override {
    std::optional<WordImage> decoded = loadPngWords(path);
    if (!decoded) return false;
    if (decoded->width != width || decoded->height != height) {
      log(LogLevel::Warning, "texture", "'%s' changed size while running", path.c_str());
      return false;
    }
    Picture& picture = static_cast<PictureCopy&>(copy).picture;
    picture = makePicture(std::move(decoded->words), width, height);
    // Alpha is the top byte: 0xFF102030 gives 255 and passes, while a single 0x80102030 gives 128
    // and makes the picture not opaque. The scan reads the picture because the decoded words have
    // been moved from. The recorder turns alpha blending into a plain copy on the strength of this
    // flag.
    opaque = std::all_of(picture.premultiplied.begin(), picture.premultiplied.end(),
                         [](std::uint32_t p) { return (p >> 24) == 255; });
    return true;
  }
};

// Pitch counts in the same unit as width, so rows may be padded: width 1080 with pitch 1088
// passes.
bool isUsable(const PixelTarget& target) {
  return target.pixels && target.width > 0 && target.height > 0 && target.pitch >= target.width;
}

}  // namespace

struct RasterRenderer::State {
  // Each command's picture, for painting the frame recorded.
  void gatherPictures();

  PictureCopier copier;
  // Upright quads get flagged, so paintRegion can draw them as rectangles and skip clearing under
  // an opaque one.
  FrameRecorder recorder{FrameRecorder::Shapes::FindRectangles};
  PixelTarget target;
  // Parallel to the recorded commands, with null for a command that has no texture.
  std::vector<Picture*> pictures;
  FrameStats stats;
};

RasterRenderer::RasterRenderer() : state(std::make_unique<State>()) {}
RasterRenderer::~RasterRenderer() = default;

float RasterRenderer::pixelsPerUnit() const { return state->recorder.fit().pixelsPerUnit; }

bool RasterRenderer::prepare(Texture& texture) {
  std::uint64_t serial = 0;
  return preparePicture(texture, &serial) != nullptr;
}

// On failure this returns null and leaves serial unwritten. An upload made here is not added to
// the frame's upload count.
const Picture* RasterRenderer::preparePicture(Texture& texture, std::uint64_t* serial) {
  bool uploaded = false;
  TextureCopy* copy = state->copier.copyOf(texture, uploaded);
  if (!copy) return nullptr;
  *serial = copy->serial;
  return &static_cast<PictureCopy*>(copy)->picture;
}
const RasterRenderer::FrameStats& RasterRenderer::lastFrameStats() const { return state->stats; }

void RasterRenderer::beginFrame(const FrameFit& fit, const PixelTarget& target, bool full) {
  State& s = *state;
  PixelTarget usable = isUsable(target) ? target : PixelTarget{};
  // Another buffer of the same size holds none of the last frame's pixels.
  bool otherPixels = usable.pixels != s.target.pixels || usable.pitch != s.target.pitch;
  // Must follow the comparison above, which needs the last frame's target.
  s.target = usable;
  s.recorder.begin(fit, usable.width, usable.height, full || otherPixels);
  s.stats = FrameStats{};
}

void RasterRenderer::drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                                   const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) {
  state->recorder.record(state->copier, texture, vertices, vertexCount, indices, indexCount, blend);
}

// Has to run once recording is complete, because paintRegion looks up pictures[i] for command i.
void RasterRenderer::State::gatherPictures() {
  pictures.clear();
  for (const DrawCommand& command : recorder.frame().commands) {
    pictures.push_back(command.copy ? &static_cast<PictureCopy*>(command.copy)->picture : nullptr);
  }
}

const std::vector<PixelRect>& RasterRenderer::endFrame(bool paintHere, const FrameHandoff& handoff) {
  State& s = *state;
  s.stats.commands = s.recorder.frame().commands.size();
  s.stats.uploads = s.recorder.uploads();
  s.gatherPictures();
  PaintableFrame frame{&s.recorder.frame(), s.pictures.data(), s.recorder.fit().picture};
  return s.recorder.end(
      [&](const PixelRect& region) {
        // Counted even when painting happens elsewhere; a 100 by 50 region adds 5000. Triangle
        // batches stay at zero in that case.
        s.stats.paintedPixels += static_cast<std::size_t>(region.width) * region.height;
        if (paintHere) s.stats.triangleBatches += paintRegion(s.target, frame, region);
      },
      [&](const std::vector<PixelRect>& changed) {
        if (handoff) handoff(frame, changed);
      });
}

FrameFit fitDirectorFrame(const Director& director, int targetWidth, int targetHeight) {
  const GLView* view = director.getOpenGLView();
  // Without a view the target's own size serves as the frame, at scale 1.
  Size frame = view ? view->getFrameSize() : Size(static_cast<float>(targetWidth), static_cast<float>(targetHeight));
  return fitFrame(frame, view ? view->getScale() : 1.0f, targetWidth, targetHeight);
}

const std::vector<PixelRect>& drawDirectorFrame(Director& director, RasterRenderer& renderer,
                                                const PixelTarget& target, bool full, bool paintHere,
                                                const RasterRenderer::FrameHandoff& handoff) {
  renderer.beginFrame(fitDirectorFrame(director, target.width, target.height), target, full);
  director.drawScene(renderer);
  return renderer.endFrame(paintHere, handoff);
}

}  // namespace engine::raster
