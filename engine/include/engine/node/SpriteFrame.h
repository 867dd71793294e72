#pragma once
// Sprite frames: a rectangle of a texture, as sprite sheets describe them, and
// frame animations made of them.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {

class Texture;

class SpriteFrame : public Ref {
 public:
  Texture* getTexture() const { return texture.get(); }
  const Rect& getRect() const { return rect; }
  // The untrimmed size the frame stands for, and the trimmed rect's offset
  // from its centre (both in pixels, y up).
  const Size& getOriginalSize() const { return originalSize; }
  const Vec2& getOffset() const { return offset; }

 private:
  friend class SpriteFrameCache;
  SpriteFrame() = default;
  RefPtr<Texture> texture;
  Rect rect;
  Size originalSize;
  Vec2 offset;
};

// Frames by name, loaded from plist sprite sheets.
class SpriteFrameCache {
 public:
  static SpriteFrameCache& shared();
  // Loads every frame of a sheet (once per file). false, with one log line,
  // when the sheet or its picture is missing or malformed; the failure is
  // remembered, so later calls for the same file return false silently.
  bool addSpriteFramesWithFile(const std::string& plistFile);
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  // Forgets every frame, and every sheet loaded or failed.
  void removeAll();

 private:
  bool loadSheet(const std::string& plistFile);

  std::unordered_map<std::string, RefPtr<SpriteFrame>> frames;
  std::vector<std::string> loadedSheets;
  std::vector<std::string> failedSheets;
};

class Animation : public Ref {
 public:
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit);
  const RefVector<SpriteFrame>& getFrames() const { return frames; }
  float getDuration() const { return delay * static_cast<float>(frames.size()); }

 private:
  Animation() = default;
  RefVector<SpriteFrame> frames;
  float delay = 0;
};

}  // namespace engine
