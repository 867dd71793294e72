/*
 * Finds a copier's own copy of a texture, or adds an empty one, and refills it when the texture's
 * version has moved on. New pixels come straight from the file or through the texture's decoded
 * image. Size, version and a fresh serial are recorded only after the upload succeeds.
 */
#include "engine/raster/TextureCopier.h"

#include <vector>

#include "engine/render/Texture.h"

namespace engine::raster {
namespace {

bool isOpaque(const Image& image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 255) return false;
  }
  return true;
}

// Counts from 1, so no copy shares the 0 that marks an untextured command.
std::uint64_t nextUploadSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

// Kept in the texture's BackendData slot.
struct Copies final : Texture::BackendData {
  std::vector<std::unique_ptr<TextureCopy>> copies;
};

}  // namespace

TextureCopy* TextureCopier::copyOf(Texture& texture, bool& uploaded) {
  uploaded = false;
  auto* copies = dynamic_cast<Copies*>(texture.backendData());
  if (!copies) {
    texture.setBackendData(std::make_unique<Copies>());
    copies = static_cast<Copies*>(texture.backendData());
  }
  std::erase_if(copies->copies, [](const std::unique_ptr<TextureCopy>& c) { return !c->copierAlive(); });
  TextureCopy* copy = nullptr;
  for (auto& candidate : copies->copies) {
    // The life token, not the address: a new copier may sit where an old one was.
    if (candidate->copierLife.lock() == life) {
      copy = candidate.get();
      break;
    }
  }
  if (!copy) {
    // The vector holds pointers, so growing it leaves existing copies at their addresses.
    copy = copies->copies.emplace_back(makeCopy()).get();
    copy->copierLife = life;
  }
  // A new copy's version is 0, so the flag keeps it from matching a texture at version 0.
  if (copy->uploaded && copy->version == texture.version()) return copy;

  if (decodesFiles() && !texture.path().empty() && !texture.holdsPixels()) {
    if (copy->failedVersion == texture.version()) return nullptr;
    bool opaque = false;
    if (!uploadFile(*copy, texture.path(), texture.width(), texture.height(), opaque)) {
      copy->failedVersion = texture.version();
      return nullptr;
    }
    copy->width = texture.width();
    copy->height = texture.height();
    copy->uploaded = true;
    copy->version = texture.version();
    copy->serial = nextUploadSerial();
    copy->opaque = opaque;
    uploaded = true;
    return copy;
  }

  const Image* image = texture.pixels();
  // The cast widens the product before it can overflow int: 40000 x 20000 x 4 is 3.2 billion.
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4) {
    return nullptr;
  }
  if (!upload(*copy, *image)) return nullptr;
  copy->width = image->width;
  copy->height = image->height;
  copy->uploaded = true;
  copy->version = texture.version();
  copy->serial = nextUploadSerial();
  copy->opaque = isOpaque(*image);
  uploaded = true;
  // Comes last because image points at the texture's pixels, which isOpaque still reads.
  texture.dropPixels();
  return copy;
}

}  // namespace engine::raster
