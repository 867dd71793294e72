#include "engine/native/FontconfigLocator.h"

#include <fontconfig/fontconfig.h>

#include "engine/base/Log.h"

namespace engine::native {

FontconfigLocator::FontconfigLocator() {
  usable = FcInit();
  if (!usable) log(LogLevel::Warning, "font", "fontconfig could not be initialised; text will have no glyphs");
}

FontconfigLocator::~FontconfigLocator() {
  for (auto& [family, sets] : charsets)
    for (FcCharSet* set : sets)
      if (set) FcCharSetDestroy(set);
  // fontconfig keeps its configuration where the leak checker cannot see it;
  // hand it back so sanitizer runs stay clean.
  if (usable) FcFini();
}

std::vector<FontFile> FontconfigLocator::fontsFor(const std::string& family) {
  std::vector<FontFile> fonts;
  if (!usable) return fonts;
  std::vector<FcCharSet*>& sets = charsets[family];
  for (FcCharSet* set : sets)
    if (set) FcCharSetDestroy(set);
  sets.clear();

  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Trimmed: a font that adds no characters beyond the better matches is left
  // out, which keeps the per-character walk short.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  if (sorted) {
    for (int i = 0; i < sorted->nfont; ++i) {
      FcChar8* file = nullptr;
      FcCharSet* charset = nullptr;
      int index = 0;
      if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch) charset = nullptr;
      FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
      fonts.push_back({reinterpret_cast<const char*>(file), index});
      sets.push_back(charset ? FcCharSetCopy(charset) : nullptr);
    }
    FcFontSetSortDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  return fonts;
}

bool FontconfigLocator::mayHaveGlyph(const std::string& family, std::size_t k, char32_t c) {
  auto found = charsets.find(family);
  if (found == charsets.end() || k >= found->second.size()) return false;
  FcCharSet* set = found->second[k];
  // A font fontconfig could not describe is left out, as fontconfig would.
  return set && FcCharSetHasChar(set, c);
}

}  // namespace engine::native
