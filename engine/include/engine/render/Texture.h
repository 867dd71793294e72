#pragma once
// A picture the renderer can draw. Textures made from files know their size at
// once (from the file's header) and decode their pixels only when a renderer
// first asks, so the headless backend never decodes a picture.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Image.h"

namespace engine {

class Texture : public Ref {
 public:
  // From pixels held in memory (text bitmaps and the like); auto-released.
  static Texture* createFromImage(Image image);

  const std::string& path() const { return filePath; }  // "" for in-memory textures
  int width() const { return pixelWidth; }
  int height() const { return pixelHeight; }
  Size contentSize() const { return Size(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)); }

  // The pixels, decoded on first use (again after dropPixels()); nullptr when
  // they cannot be decoded.
  const Image* pixels();
  // Lets go of the decoded pixels of a texture read from a file, once a
  // renderer holds its own copy: a picture is then held once, in the form it
  // is drawn from, and decoded again only if another renderer asks. An
  // in-memory texture keeps its pixels, having nowhere to read them again.
  void dropPixels();
  // Whether decoded pixels are held now.
  bool holdsPixels() const { return image != nullptr; }
  // Changes whenever the pixels change, so renderers know to upload again.
  std::uint64_t version() const { return pixelVersion; }
  void replacePixels(Image image);

  // Renderers keep their own copy (a GPU texture, a converted surface) here.
  struct BackendData {
    virtual ~BackendData() = default;
  };
  BackendData* backendData() const { return backend.get(); }
  void setBackendData(std::unique_ptr<BackendData> data) { backend = std::move(data); }

 private:
  friend class TextureCache;
  Texture() = default;
  std::string filePath;
  int pixelWidth = 0;
  int pixelHeight = 0;
  bool decodeTried = false;
  std::unique_ptr<Image> image;
  std::uint64_t pixelVersion = 1;
  std::unique_ptr<BackendData> backend;
};

// Textures from files, loaded once and shared by every sprite that shows them.
class TextureCache {
 public:
  static TextureCache& shared();
  // The texture of a content file (resolved in the resource folder), or
  // nullptr when it is missing, not a PNG or too large (the first call logs
  // one line; the failure is remembered until removeAll).
  Texture* addImage(const std::string& name);
  // Forgets every texture and every failure.
  void removeAll();
  // Forgets the textures nothing but the cache holds (failures stay known).
  // The director calls it once a scene has left: the pictures of a screen no
  // longer shown, and the renderers' copies of them, are let go of, and read
  // again if the screen comes back.
  void removeUnused();
  // Files asked for so far, failed ones included.
  std::size_t size() const { return textures.size(); }

 private:
  std::unordered_map<std::string, RefPtr<Texture>> textures;  // null: the file failed
};

}  // namespace engine
