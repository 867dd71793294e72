/*
 * Saves a picture as a PNG; an empty path fails without a log line, a failed save with one.
 */
#include "ShotFile.h"

#include "engine/base/Log.h"

namespace engine::sdl {

bool writeShot(const Image& picture, const std::string& pngPath) {
  if (pngPath.empty()) return false;
  if (!savePng(picture, pngPath)) {
    log(LogLevel::Error, "render", "cannot write the screenshot %s", pngPath.c_str());
    return false;
  }
  return true;
}

}  // namespace engine::sdl
