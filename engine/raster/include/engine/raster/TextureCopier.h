#pragma once
// A renderer's own copies of engine textures: a premultiplied picture for the
// rasteriser, a GPU texture for SDL's renderer.
//
// - A copy is made on a texture's first draw and again whenever its version()
//   changes. It lives in the texture's BackendData slot, one per copier that
//   drew the texture (a window's renderer and, while a screenshot is taken, an
//   off-screen one), so two renderers never evict each other's copies.
// - A copy dies with its texture. One left behind by a copier that is gone
//   is dropped the next time another copier looks the texture up.
// - A copy stays at its address until then, so a recorded frame may point at it.
// - A picture read from a file is held once: a copier that decodes files
//   (the rasteriser's) reads it straight into its copy, and the texture's own
//   decoded pixels, when another copier needed them, are let go of once
//   copied (Texture::dropPixels); a later copier decodes the file again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Texture;
struct Image;
}  // namespace engine

namespace engine::raster {

class TextureCopier;

struct TextureCopy {
  virtual ~TextureCopy() = default;

  int width = 0, height = 0;  // of the pixels last uploaded
  bool opaque = false;        // every texel opaque: alpha blending it is a plain copy
  std::uint64_t serial = 0;   // unique per upload, so a new picture never compares equal to an old one

 protected:
  // False once the copier that made this copy is gone (a GPU texture then
  // went with its renderer and must not be freed again).
  bool copierAlive() const { return !copierLife.expired(); }

 private:
  friend class TextureCopier;
  std::weak_ptr<char> copierLife;
  bool uploaded = false;
  std::uint64_t version = 0;
  std::uint64_t failedVersion = 0;  // the version whose file could not be decoded: not tried again
};

class TextureCopier {
 public:
  TextureCopier() = default;
  virtual ~TextureCopier() = default;
  TextureCopier(const TextureCopier&) = delete;
  TextureCopier& operator=(const TextureCopier&) = delete;

  // This copier's copy of the texture, uploaded first when it has none or the
  // pixels changed (uploaded then says so); null when the texture has no
  // usable pixels or the upload fails.
  TextureCopy* copyOf(Texture& texture, bool& uploaded);

 protected:
  // An empty copy of this copier's kind; copyOf hands it to upload.
  virtual std::unique_ptr<TextureCopy> makeCopy() const = 0;
  // Replaces the copy's pixels with the image's (width x height straight RGBA,
  // both sides positive); width and height still give the previous upload's.
  virtual bool upload(TextureCopy& copy, const Image& image) = 0;
  // Decodes the texture's file straight into the copy (width x height, as
  // its header said), without the straight RGBA picture in between; false
  // when it cannot. A copier that does not, returns false and copyOf
  // decodes through Texture::pixels() and upload().
  virtual bool uploadFile(TextureCopy& /*copy*/, const std::string& /*path*/, int /*width*/, int /*height*/,
                          bool& /*opaque*/) {
    return false;
  }
  virtual bool decodesFiles() const { return false; }

 private:
  std::shared_ptr<char> life = std::make_shared<char>(0);  // expires with the copier
};

}  // namespace engine::raster
