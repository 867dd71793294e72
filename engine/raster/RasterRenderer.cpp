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

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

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
  bool uploadFile(TextureCopy& copy, const std::string& path, int width, int height, bool& opaque) override {
    std::optional<WordImage> decoded = loadPngWords(path);
    if (!decoded) return false;
    if (decoded->width != width || decoded->height != height) {
      log(LogLevel::Warning, "texture", "'%s' changed size while running", path.c_str());
      return false;
    }
    Picture& picture = static_cast<PictureCopy&>(copy).picture;
    picture = makePicture(std::move(decoded->words), width, height);
    opaque = std::all_of(picture.premultiplied.begin(), picture.premultiplied.end(),
                         [](std::uint32_t p) { return (p >> 24) == 255; });
    return true;
  }
};

bool isUsable(const PixelTarget& target) {
  return target.pixels && target.width > 0 && target.height > 0 && target.pitch >= target.width;
}

}  // namespace

struct RasterRenderer::State {
  void paint(const PixelRect& region);

  PictureCopier copier;
  FrameRecorder recorder{FrameRecorder::Shapes::FindRectangles};
  PixelTarget target;
  FrameStats stats;
};

RasterRenderer::RasterRenderer() : state(std::make_unique<State>()) {}
RasterRenderer::~RasterRenderer() = default;

float RasterRenderer::pixelsPerUnit() const { return state->recorder.fit().pixelsPerUnit; }

bool RasterRenderer::prepare(Texture& texture) {
  bool uploaded = false;
  return state->copier.copyOf(texture, uploaded) != nullptr;
}
const RasterRenderer::FrameStats& RasterRenderer::lastFrameStats() const { return state->stats; }

void RasterRenderer::beginFrame(const FrameFit& fit, const PixelTarget& target, bool full) {
  State& s = *state;
  PixelTarget usable = isUsable(target) ? target : PixelTarget{};
  // Another buffer of the same size holds none of the last frame's pixels.
  bool otherPixels = usable.pixels != s.target.pixels || usable.pitch != s.target.pitch;
  s.target = usable;
  s.recorder.begin(fit, usable.width, usable.height, full || otherPixels);
  s.stats = FrameStats{};
}

void RasterRenderer::drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                                   const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) {
  state->recorder.record(state->copier, texture, vertices, vertexCount, indices, indexCount, blend);
}

void RasterRenderer::State::paint(const PixelRect& region) {
  const RecordedFrame& frame = recorder.frame();
  Clip whole{region.x, region.y, region.x + region.width, region.y + region.height};
  // Only the device frame's picture is drawn into: the bars beside it (a
  // window or page of another shape) stay black, whatever the scene puts
  // beyond its visible size.
  const PixelRect& picture = recorder.fit().picture;
  Clip clip{std::max(whole.x0, picture.x), std::max(whole.y0, picture.y),
            std::min(whole.x1, picture.x + picture.width), std::min(whole.y1, picture.y + picture.height)};
  bool inPicture = clip.x0 == whole.x0 && clip.y0 == whole.y0 && clip.x1 == whole.x1 && clip.y1 == whole.y1;
  bool covered = false;
  for (const DrawCommand& command : frame.commands) {
    if (!inPicture || !overlaps(command.bounds, region)) continue;
    // An opaque picture over the whole region (a background) makes clearing it first pointless.
    if (command.isRectangle && command.blend == Blend::Copy) {
      Clip c = coverage(command.rectangle);
      covered = c.x0 <= clip.x0 && c.y0 <= clip.y0 && c.x1 >= clip.x1 && c.y1 >= clip.y1;
    }
    break;
  }
  if (!covered) fill(target, whole, kOpaqueBlack);
  stats.paintedPixels += static_cast<std::size_t>(region.width) * region.height;
  if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;

  for (const DrawCommand& command : frame.commands) {
    if (!overlaps(command.bounds, region)) continue;
    Picture* picture = command.copy ? &static_cast<PictureCopy*>(command.copy)->picture : nullptr;
    if (command.isRectangle) {
      drawRectangle(target, clip, picture, command.rectangle, command.blend);
      continue;
    }
    raster::drawTriangles(target, clip, picture, frame.corners.data() + command.firstCorner,
                          frame.indices.data() + command.firstIndex, command.indexCount, command.blend);
    ++stats.triangleBatches;
  }
}

const std::vector<PixelRect>& RasterRenderer::endFrame() {
  State& s = *state;
  s.stats.commands = s.recorder.frame().commands.size();
  s.stats.uploads = s.recorder.uploads();
  return s.recorder.end([&s](const PixelRect& region) { s.paint(region); });
}

FrameFit fitDirectorFrame(const Director& director, int targetWidth, int targetHeight) {
  const GLView* view = director.getOpenGLView();
  Size frame = view ? view->getFrameSize() : Size(static_cast<float>(targetWidth), static_cast<float>(targetHeight));
  return fitFrame(frame, view ? view->getScale() : 1.0f, targetWidth, targetHeight);
}

const std::vector<PixelRect>& drawDirectorFrame(Director& director, RasterRenderer& renderer,
                                                const PixelTarget& target, bool full) {
  renderer.beginFrame(fitDirectorFrame(director, target.width, target.height), target, full);
  director.drawScene(renderer);
  return renderer.endFrame();
}

}  // namespace engine::raster
