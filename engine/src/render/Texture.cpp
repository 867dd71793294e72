#include "engine/render/Texture.h"

#include <algorithm>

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

std::shared_ptr<TexturePrefetch> TextureCache::prefetch(std::vector<std::string> names) {
  auto list = std::make_shared<TexturePrefetch>(std::move(names));
  // What an earlier screen read ahead is held at once: that screen may go
  // before this one rests long enough to ask again, and it would take them.
  std::erase_if(list->waiting, [&](const std::string& name) {
    auto found = textures.find(name);
    if (found == textures.end() || !found->second) return false;
    list->held.push_back(found->second);
    // Read but never prepared by a renderer: still to be decoded when idle.
    return found->second->holdsPixels() || found->second->backendData();
  });
  prefetches.push_back(list);
  return list;
}

bool TextureCache::prefetchWaiting() const {
  return std::any_of(prefetches.begin(), prefetches.end(), [](const std::weak_ptr<TexturePrefetch>& weak) {
    std::shared_ptr<TexturePrefetch> list = weak.lock();
    return list && !list->waiting.empty();
  });
}

Texture* TextureCache::takeNextPrefetch(const std::function<bool(const std::string&)>& readable) {
  std::erase_if(prefetches, [](const std::weak_ptr<TexturePrefetch>& list) { return list.expired(); });
  for (const std::weak_ptr<TexturePrefetch>& weak : prefetches) {
    std::shared_ptr<TexturePrefetch> list = weak.lock();
    for (std::size_t i = 0; i < list->waiting.size();) {
      std::string path = FileUtils::shared().fullPathForFilename(list->waiting[i]);
      if (!path.empty() && readable && !readable(path)) {
        ++i;
        continue;
      }
      std::string name = std::move(list->waiting[i]);
      list->waiting.erase(list->waiting.begin() + static_cast<std::ptrdiff_t>(i));
      if (Texture* texture = addImage(name)) {
        list->held.emplace_back(texture);
        return texture;
      }
    }
  }
  return nullptr;
}

}  // namespace engine
