#include "engine/render/Texture.h"

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace engine {

Texture* Texture::createFromImage(Image image) {
  auto* texture = new Texture();
  texture->pixelWidth = image.width;
  texture->pixelHeight = image.height;
  texture->image = std::make_unique<Image>(std::move(image));
  texture->decodeTried = true;
  return autoreleased(texture);
}

const Image* Texture::pixels() {
  if (!image && !decodeTried) {
    decodeTried = true;
    if (auto decoded = loadPng(filePath)) {
      image = std::make_unique<Image>(std::move(*decoded));
      if (image->width != pixelWidth || image->height != pixelHeight) {
        log(LogLevel::Warning, "texture", "'%s' changed size while running", filePath.c_str());
        image.reset();
      }
    }
  }
  return image.get();
}

void Texture::dropPixels() {
  if (filePath.empty() || !image) return;
  image.reset();
  decodeTried = false;
}

void Texture::replacePixels(Image replacement) {
  pixelWidth = replacement.width;
  pixelHeight = replacement.height;
  image = std::make_unique<Image>(std::move(replacement));
  decodeTried = true;
  ++pixelVersion;
}

TextureCache& TextureCache::shared() {
  static TextureCache cache;
  return cache;
}

Texture* TextureCache::addImage(const std::string& name) {
  auto found = textures.find(name);
  if (found != textures.end()) return found->second.get();
  // A failure is kept as a null entry: a hundred sprites of one broken
  // picture log it once, and never touch the file again.
  std::string path = FileUtils::shared().fullPathForFilename(name);
  auto size = path.empty() ? std::nullopt : readPngSize(path);
  if (!size) {
    textures.emplace(name, RefPtr<Texture>());
    return nullptr;
  }
  auto* texture = new Texture();
  texture->filePath = path;
  texture->pixelWidth = size->first;
  texture->pixelHeight = size->second;
  RefPtr<Texture> held(texture);
  texture->release();  // the cache's RefPtr holds the only reference
  textures.emplace(name, held);
  return texture;
}

void TextureCache::removeAll() { textures.clear(); }

void TextureCache::removeUnused() {
  std::erase_if(textures, [](const auto& entry) { return entry.second && entry.second->getReferenceCount() == 1; });
}

}  // namespace engine
