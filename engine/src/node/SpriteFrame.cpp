/*
 * Loads sprite sheets, each a plist with a picture, into one shared table of frames looked up by
 * name. A sheet is read once and its outcome remembered, whether good or bad, until removeAll.
 * Frames hold a reference to their texture, and the table holds one to each frame, so sheets must
 * be added before their frames can be found.
 */
#include "engine/node/SpriteFrame.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"
#include "storage/ContentFile.h"
#include "storage/Plist.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::shared() {
  static SpriteFrameCache cache;
  return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
  if (std::find(loadedSheets.begin(), loadedSheets.end(), plistFile) != loadedSheets.end()) return true;
  // A failed sheet is remembered so that repeated requests do not read the file and log the same
  // warning again; removeAll allows another try.
  if (std::find(failedSheets.begin(), failedSheets.end(), plistFile) != failedSheets.end()) return false;
  if (loadSheet(plistFile)) {
    loadedSheets.push_back(plistFile);
    return true;
  }
  failedSheets.push_back(plistFile);
  return false;
}

bool SpriteFrameCache::loadSheet(const std::string& plistFile) {
  std::string error;
  auto text = readContentFile(plistFile, plist::kLargestDocument, &error);
  if (!text) {
    log(LogLevel::Warning, "sprite", "cannot read sheet '%s': %s", plistFile.c_str(), error.c_str());
    return false;
  }
  auto root = plist::parse(*text, &error);
  if (!root) {
    log(LogLevel::Warning, "sprite", "sheet '%s' is not a valid plist: %s", plistFile.c_str(), error.c_str());
    return false;
  }
  auto framesIt = root->find("frames");
  if (framesIt == root->end() || framesIt->second.kind != plist::Value::Kind::Dict) {
    log(LogLevel::Warning, "sprite", "sheet '%s' has no frames", plistFile.c_str());
    return false;
  }
  std::string textureName;
  if (auto meta = root->find("metadata"); meta != root->end() && meta->second.dict) {
    textureName = plist::string(*meta->second.dict, "textureFileName");
  }
  if (textureName.empty()) {
    // Without a name in the metadata the picture is taken to sit beside the sheet:
    // "ui/icons.plist" gives "ui/icons.png".
    textureName = plistFile.substr(0, plistFile.find_last_of('.')) + ".png";
  } else {
    textureName = FileUtils::directoryOf(plistFile) + textureName;
  }
  Texture* texture = TextureCache::shared().addImage(textureName);
  if (!texture) {
    log(LogLevel::Warning, "sprite", "sheet '%s': picture '%s' is missing or damaged", plistFile.c_str(), textureName.c_str());
    return false;
  }
  int added = 0;
  for (const auto& [name, value] : *framesIt->second.dict) {
    if (!value.dict) continue;
    const plist::Dict& entry = *value.dict;
    float x, y, w, h;
    std::string frameText = plist::string(entry, "frame", plist::string(entry, "textureRect"));
    // The rectangle must have an area and lie wholly within the picture. A bad one costs only that
    // frame, and the rest of the sheet still loads.
    if (!plist::parseRect(frameText, x, y, w, h) || w <= 0 || h <= 0 || x < 0 || y < 0 ||
        x + w > texture->width() || y + h > texture->height()) {
      log(LogLevel::Warning, "sprite", "sheet '%s': frame '%s' has a bad rectangle", plistFile.c_str(), name.c_str());
      continue;
    }
    auto* frame = new SpriteFrame();
    frame->texture = texture;
    frame->rect = Rect(x, y, w, h);
    // The starting values describe an untrimmed frame: no offset, and an original size equal to
    // the rectangle.
    float ox = 0, oy = 0, sw = w, sh = h;
    plist::parsePair(plist::string(entry, "offset", plist::string(entry, "spriteOffset", "{0,0}")), ox, oy);
    plist::parsePair(plist::string(entry, "sourceSize", plist::string(entry, "spriteSourceSize", "")), sw, sh);
    frame->offset = Vec2(ox, oy);
    frame->originalSize = Size(sw, sh);
    // The table takes its own reference, so the one from new is released next. A name already
    // present is replaced, so the sheet loaded last wins.
    frames[name] = RefPtr<SpriteFrame>(frame);
    frame->release();
    ++added;
  }
  // One good frame is enough for the sheet to count as loaded; with none it is recorded as failed.
  if (added == 0) {
    log(LogLevel::Warning, "sprite", "sheet '%s' holds no usable frame", plistFile.c_str());
    return false;
  }
  return true;
}

// The pointer is borrowed from the table: a caller that needs the frame after removeAll must hold
// its own reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
  auto it = frames.find(name);
  return it == frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeAll() {
  frames.clear();
  loadedSheets.clear();
  failedSheets.clear();
}

// Returned with its only reference in the autorelease pool, so the caller must retain it to keep
// it.
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& list, float delayPerUnit) {
  auto* animation = new Animation();
  for (auto* frame : list) animation->frames.pushBack(frame);
  animation->delay = delayPerUnit;
  return autoreleased(animation);
}

}  // namespace engine
