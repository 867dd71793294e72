/*
 * Draws text from a picture cut into equal cells, one per code point in sequence from a first
 * character. create checks and loads the picture, setString decodes the text and sizes the node,
 * and draw asks getGlyphRect for each cell and sends all quads in one call. Without a texture the
 * label keeps its text and draws nothing.
 */
#include "engine/text/LabelAtlas.h"

#include <set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"
#include "text/Utf8.h"

namespace engine {
namespace {

// Far beyond any score; keeps the 16-bit vertex indices of one draw in range.
constexpr std::size_t kMaxCharacters = 4096;

}  // namespace

LabelAtlas::~LabelAtlas() = default;

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
  auto* label = new LabelAtlas();
  label->init();
  // A negative size is stored as 0 so the content size cannot go negative; the check below still
  // reads the raw arguments.
  label->itemWidth = std::max(0, itemWidth);
  label->itemHeight = std::max(0, itemHeight);
  label->startCharMap = startCharMap;
  // Every score label of a screen names the same picture: say once that it is missing.
  static std::set<std::string> reported;
  if (itemWidth <= 0 || itemHeight <= 0) {
    // The suffix gives size problems their own key, so one label with a bad size does not stop a
    // later one from loading the same picture.
    if (reported.insert(charMapFile + "#size").second)
      log(LogLevel::Warning, "label", "digit atlas '%s' has impossible glyph size %dx%d; the label stays empty",
          charMapFile.c_str(), itemWidth, itemHeight);
  } else if (!FileUtils::shared().isFileExist(charMapFile)) {
    if (reported.insert(charMapFile).second)
      log(LogLevel::Warning, "label", "digit atlas picture '%s' is missing (looked in %s); the label stays empty",
          charMapFile.c_str(), FileUtils::shared().resourceRoot().c_str());
  } else if (!reported.count(charMapFile)) {
    label->texture = TextureCache::shared().addImage(charMapFile);
    // The loader has said why; asking it again would say it again.
    if (!label->texture) reported.insert(charMapFile);
  }
  // Must follow the size fields, which setString multiplies by the character count.
  label->setString(text);
  return autoreleased(label);
}

void LabelAtlas::setString(const std::string& value) {
  text = value;
  characters = text::decodeUtf8(value);
  // Four vertices for each of 4096 characters make 16384, so the highest index is 16383. The text
  // field keeps the full string.
  if (characters.size() > kMaxCharacters) characters.resize(kMaxCharacters);
  setContentSize(Size(static_cast<float>(characters.size()) * static_cast<float>(itemWidth),
                      static_cast<float>(itemHeight)));
}

std::optional<Rect> LabelAtlas::getGlyphRect(std::size_t index) const {
  if (!texture || index >= characters.size() || itemWidth <= 0 || itemHeight <= 0) return std::nullopt;
  // Integer division drops a partial column or row at the picture's edge.
  long columns = texture->width() / itemWidth;
  long rows = texture->height() / itemHeight;
  // Cells run left to right, then down. With 10 columns and a startCharMap of 48, character 65 is
  // cell 17: column 7, row 1. The signed type lets characters before the first one come out
  // negative and be refused.
  long cell = static_cast<long>(characters[index]) - startCharMap;
  if (columns <= 0 || cell < 0 || cell >= columns * rows) return std::nullopt;
  return Rect(static_cast<float>(cell % columns * itemWidth), static_cast<float>(cell / columns * itemHeight),
              static_cast<float>(itemWidth), static_cast<float>(itemHeight));
}

void LabelAtlas::draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) {
  if (!texture || drawnOpacity == 0 || texture->width() <= 0 || texture->height() <= 0) return;
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;
  vertices.reserve(characters.size() * 4);
  indices.reserve(characters.size() * 6);
  Color4B tint{color.r, color.g, color.b, drawnOpacity};
  float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
  float w = static_cast<float>(itemWidth), h = static_cast<float>(itemHeight);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    auto cell = getGlyphRect(i);
    // A character without a cell leaves a gap one cell wide, because x comes from the index and
    // not from the quads made so far.
    if (!cell) continue;
    float x = static_cast<float>(i) * w;
    float u0 = cell->origin.x / tw, u1 = (cell->origin.x + w) / tw;
    float v0 = cell->origin.y / th, v1 = (cell->origin.y + h) / th;
    auto base = static_cast<std::uint16_t>(vertices.size());
    Vec2 p0 = transform.apply(Vec2(x, 0)), p1 = transform.apply(Vec2(x + w, 0));
    Vec2 p2 = transform.apply(Vec2(x + w, h)), p3 = transform.apply(Vec2(x, h));
    // Picture rows run downward while the node's y runs upward, so the two bottom corners take v1,
    // the lower edge of the cell.
    vertices.push_back({p0.x, p0.y, u0, v1, tint});
    vertices.push_back({p1.x, p1.y, u1, v1, tint});
    vertices.push_back({p2.x, p2.y, u1, v0, tint});
    vertices.push_back({p3.x, p3.y, u0, v0, tint});
    for (std::uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + k));
  }
  if (!indices.empty())
    renderer.drawTriangles(texture.get(), vertices.data(), vertices.size(), indices.data(), indices.size(),
                           BlendMode::Alpha);
}

}  // namespace engine
