#pragma once
// A picture the renderer can draw. Textures made from files know their size at
// once (from the file's header) and decode their pixels only when a renderer
// first asks, so the headless backend never decodes a picture.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// Pictures asked for ahead of the screen that shows them (TextureCache::prefetch).
class TexturePrefetch {
 public:
  explicit TexturePrefetch(std::vector<std::string> names) : waiting(std::move(names)) {}
  std::size_t waitingCount() const { return waiting.size(); }

 private:
  friend class TextureCache;
  std::vector<std::string> waiting;  // not read yet, in the order asked
  std::vector<RefPtr<Texture>> held;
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

  // Asks for the pictures of a screen not built yet, so that a renderer can
  // decode them one at a time while the current screen rests (takeNextPrefetch)
  // instead of all in the new screen's first frame. Those read are held, past
  // removeUnused, as long as the handle lives: the screen that asks keeps it,
  // so they last until the next screen is built and holds them itself. Those
  // read already (asked for by the screen before) are held from the call on,
  // so a screen can take over what the one before it read for it.
  std::shared_ptr<TexturePrefetch> prefetch(std::vector<std::string> names);
  // The next picture asked for ahead whose file `readable` (given its full
  // path) says can be read now without waiting, read and held; null when
  // none is. Missing and broken files are passed over.
  Texture* takeNextPrefetch(const std::function<bool(const std::string&)>& readable);
  // Whether any picture asked for ahead is still to be read.
  bool prefetchWaiting() const;

 private:
  std::unordered_map<std::string, RefPtr<Texture>> textures;  // null: the file failed
  std::vector<std::weak_ptr<TexturePrefetch>> prefetches;
};

}  // namespace engine
