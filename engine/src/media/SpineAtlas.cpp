/*
 * Turns the text of a texture atlas into page and region records in one pass over its lines. Two
 * pieces of state decide what a line means: whether a page name is due, and which region, if one,
 * is open. A blank line resets both, a line without a colon opens a region, and a "key: value"
 * line belongs to the open region or, before the first region, to the page. A malformed value
 * under a key that is read ends the parse with its line number. Original sizes that are absent are
 * filled in after the last line.
 */
#include "media/SpineAtlas.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace engine::spine {
namespace {

// Bounds against hostile files; a real atlas has a handful of pages and a few
// hundred regions at most.
constexpr std::size_t kMaxRegions = 20000;
constexpr std::size_t kMaxPages = 256;
constexpr float kMaxCoordinate = 65536;

// Strips the carriage return too, so text with Windows line ends reads the same, and a line of
// nothing but blanks comes back empty and separates pages.
std::string trim(const std::string& s) {
  std::size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  std::size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

// "12, 34" -> {12, 34}; false unless every part is a number in range.
bool readNumbers(const std::string& value, std::vector<float>& out) {
  out.clear();
  std::stringstream parts(value);
  std::string part;
  while (std::getline(parts, part, ',')) {
    part = trim(part);
    if (part.empty()) return false;
    char* end = nullptr;
    double number = std::strtod(part.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12px" leaves end on 'p' and fails. It
    // also accepts "nan" and "inf", hence the finite test. The range limit keeps the later casts
    // to int within bounds.
    if (*end != '\0' || !std::isfinite(number) || std::fabs(number) > kMaxCoordinate) return false;
    out.push_back(static_cast<float>(number));
  }
  return !out.empty();
}

}  // namespace

// Names may repeat; the first match in file order wins. The pointer leads into the regions vector,
// so it lasts only as long as that vector is unchanged.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
  for (const AtlasRegion& region : regions)
    if (region.name == name) return &region;
  return nullptr;
}

std::optional<Atlas> parseAtlas(const std::string& text, std::string* error) {
  auto fail = [error](int line, const std::string& why) -> std::optional<Atlas> {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
  };
  if (text.size() > kLargestAtlasFile) return fail(0, "file too large for an atlas");
  if (text.find('\0') != std::string::npos) return fail(0, "binary data, not an atlas");

  Atlas atlas;
  std::stringstream lines(text);
  std::string raw;
  int number = 0;
  bool expectPage = true;
  AtlasRegion* region = nullptr;
  std::vector<float> values;
  while (std::getline(lines, raw)) {
    ++number;
    std::string line = trim(raw);
    if (line.empty()) {
      expectPage = true;
      // Without this, the "size" line of the next page would be stored as the size of the last
      // region.
      region = nullptr;
      continue;
    }
    std::size_t colon = line.find(':');
    if (expectPage) {
      if (colon != std::string::npos) return fail(number, "expected a page image name, found '" + line + "'");
      if (atlas.pages.size() >= kMaxPages) return fail(number, "too many pages");
      atlas.pages.push_back({line, 0, 0});
      expectPage = false;
      continue;
    }
    if (colon == std::string::npos) {
      if (atlas.regions.size() >= kMaxRegions) return fail(number, "too many regions");
      atlas.regions.push_back({});
      // Taken afresh after each push_back, since growing the vector can move the regions and leave
      // an older pointer dangling.
      region = &atlas.regions.back();
      region->name = line;
      // The newest page owns the region: after two page names this gives 1. It cannot be -1,
      // because expectPage starts true and so a page comes before a region can.
      region->page = static_cast<int>(atlas.pages.size()) - 1;
      continue;
    }
    std::string key = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    if (!region) {
      // Page properties: only the size matters to us; format, filter, repeat
      // and premultiplication are the renderer's business.
      if (key == "size") {
        if (!readNumbers(value, values) || values.size() != 2 || values[0] < 0 || values[1] < 0)
          return fail(number, "bad page size '" + value + "'");
        atlas.pages.back().width = static_cast<int>(values[0]);
        atlas.pages.back().height = static_cast<int>(values[1]);
      }
      continue;
    }
    if (key == "rotate") {
      if (value == "true") {
        region->degrees = 90;
      } else if (value == "false") {
        region->degrees = 0;
      } else if (readNumbers(value, values) && values.size() == 1 &&
                 (values[0] == 0 || values[0] == 90 || values[0] == 180 || values[0] == 270)) {
        region->degrees = static_cast<int>(values[0]);
      } else {
        return fail(number, "bad rotate '" + value + "'");
      }
      continue;
    }
    if (key == "index") {
      // Checked, though no region needs it: only animation frames are numbered.
      if (!readNumbers(value, values) || values.size() != 1) return fail(number, "bad index '" + value + "'");
      continue;
    }
    // How many numbers the key must carry; 0 marks a key that is passed over.
    std::size_t wanted = key == "bounds" || key == "offsets" ? 4 : key == "xy" || key == "size" || key == "orig" || key == "offset" ? 2 : 0;
    if (wanted == 0) continue;  // split, pad and the like: nine-patch data we do not use
    if (!readNumbers(value, values) || values.size() != wanted) return fail(number, "bad " + key + " '" + value + "'");
    if (key == "xy") {
      region->x = values[0];
      region->y = values[1];
    } else if (key == "size") {
      region->width = values[0];
      region->height = values[1];
    } else if (key == "orig") {
      region->originalWidth = values[0];
      region->originalHeight = values[1];
    } else if (key == "offset") {
      region->offsetX = values[0];
      region->offsetY = values[1];
    } else if (key == "bounds") {
      region->x = values[0];
      region->y = values[1];
      region->width = values[2];
      region->height = values[3];
    } else {  // offsets: x, y, original width, original height
      region->offsetX = values[0];
      region->offsetY = values[1];
      region->originalWidth = values[2];
      region->originalHeight = values[3];
    }
  }
  if (atlas.pages.empty()) return fail(number, "no pages");
  if (atlas.regions.empty()) return fail(number, "no regions");
  for (AtlasRegion& r : atlas.regions) {
    if (r.width < 0 || r.height < 0) return fail(0, "region '" + r.name + "' has a negative size");
    // Without stripping there is no orig line: the original is the packed picture.
    if (r.originalWidth <= 0) r.originalWidth = r.width;
    if (r.originalHeight <= 0) r.originalHeight = r.height;
  }
  return atlas;
}

}  // namespace engine::spine
