#pragma once
// Where system-font text finds its font files. A label names a font family
// ("Arial"); the locator answers with the font files to draw it from, best
// first, and the text engine takes each character from the first of them that
// has a glyph for it (the family's first font draws the missing-glyph box).
//
// The process has one shared locator, installed by the host: the desktop asks
// fontconfig, the browser serves the fonts bundled with the game. Until a host
// installs one there are no fonts, and text shows no glyphs.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct FontFile {
  std::string path;  // a full path the font engine can open
  int index = 0;     // face index inside a collection (.ttc), else 0
};

class FontLocator {
 public:
  virtual ~FontLocator() = default;

  static FontLocator& shared();
  // Installs the process's locator; nullptr puts back the one with no fonts.
  // Install it before the first label is drawn: families already looked up
  // keep their answer.
  static void setShared(std::unique_ptr<FontLocator> locator);

  // The font files for a family, best first; empty when there are none.
  virtual std::vector<FontFile> fontsFor(const std::string& family) = 0;
  // A quick answer to "may fontsFor(family)[k] have a glyph for c?" from what
  // the locator already knows. true means "open the font and see", which is
  // always correct, only slower.
  virtual bool mayHaveGlyph(const std::string& family, std::size_t k, char32_t c) {
    (void)family, (void)k, (void)c;
    return true;
  }
};

// The fonts a game ships with, for hosts without a system font service: a
// list per family name, and one for every family not named.
class BundledFontLocator : public FontLocator {
 public:
  explicit BundledFontLocator(std::vector<FontFile> otherFamilies) : fallback(std::move(otherFamilies)) {}
  // Replaces the family's list.
  void setFamily(const std::string& family, std::vector<FontFile> fonts) { families[family] = std::move(fonts); }
  std::vector<FontFile> fontsFor(const std::string& family) override {
    auto found = families.find(family);
    return found == families.end() ? fallback : found->second;
  }

 private:
  std::map<std::string, std::vector<FontFile>> families;
  std::vector<FontFile> fallback;
};

}  // namespace engine
