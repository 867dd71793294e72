/*
 * Opens FreeType faces on demand and chooses which one draws a character for a given font name.
 * resolve turns a name into a candidate list once, openCandidate opens a candidate when it is
 * first needed, and primaryFace and faceFor cache what they choose. A face is known by its index
 * in faces, which only grows here, so an id stays valid. The queries that take an id answer zero,
 * null or empty metrics for one out of range, including the -1 that means no face.
 */
#include "text/FontLibrary.h"

#include FT_ADVANCES_H

#include "engine/base/Log.h"
#include "engine/text/FontLocator.h"

namespace engine::text {

FontLibrary& FontLibrary::shared() {
  // Never destroyed: labels freed by the last auto-release drain at exit may
  // still ask for faces.
  static FontLibrary* instance = new FontLibrary();
  return *instance;
}

FontLibrary::FontLibrary() {
  if (FT_Init_FreeType(&library) != 0) {
    log(LogLevel::Warning, "font", "FreeType could not be initialised; text will have no glyphs");
    // A null library makes openCandidate fail for each file, so callers get no face instead of an
    // error.
    library = nullptr;
  }
}

FontLibrary::Resolution& FontLibrary::resolve(const std::string& fontName) {
  auto found = resolutions.find(fontName);
  if (found != resolutions.end()) return found->second;
  Resolution& resolution = resolutions[fontName];
  for (FontFile& font : FontLocator::shared().fontsFor(fontName)) {
    Candidate candidate;
    candidate.file = std::move(font.path);
    candidate.index = font.index;
    resolution.candidates.push_back(std::move(candidate));
  }
  if (resolution.candidates.empty() && !reportedNoFonts) {
    // One flag serves all names, so only the first name without fonts is logged.
    reportedNoFonts = true;
    log(LogLevel::Warning, "font", "no font is known for '%s'; install a font package (fonts-wqy-microhei)",
        fontName.c_str());
  }
  return resolution;
}

int FontLibrary::openCandidate(Candidate& candidate) {
  if (candidate.face >= 0 || candidate.unusable) return candidate.face;
  // Two font names may lead to the same file, and this key lets them share one face. The index is
  // part of it because a collection file holds several faces.
  auto key = std::make_pair(candidate.file, candidate.index);
  auto known = faceIds.find(key);
  if (known != faceIds.end()) return candidate.face = known->second;

  FT_Face ft = nullptr;
  if (!library || FT_New_Face(library, candidate.file.c_str(), candidate.index, &ft) != 0) {
    log(LogLevel::Warning, "font", "cannot open font '%s' (face %d)", candidate.file.c_str(), candidate.index);
    // Remembered so that this candidate is neither opened nor logged again.
    candidate.unusable = true;
    return -1;
  }
  // The metrics below are divided by the em size, which must not be zero; fonts with only bitmaps
  // have no outline to scale.
  if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
    FT_Done_Face(ft);
    candidate.unusable = true;
    return -1;
  }
  auto face = std::make_unique<Face>();
  face->ft = ft;
  face->info.file = candidate.file;
  face->info.index = candidate.index;
  float em = static_cast<float>(ft->units_per_EM);
  face->metrics.ascender = static_cast<float>(ft->ascender) / em;
  // FreeType gives descenders below the baseline as negative, so the sign is turned. With 1000
  // units per em, ascender 800 and descender -200 become 0.8 and 0.2, and a missing line height
  // becomes 1.0.
  face->metrics.descender = static_cast<float>(-ft->descender) / em;
  face->metrics.lineHeight = static_cast<float>(ft->height) / em;
  if (face->metrics.lineHeight <= 0) face->metrics.lineHeight = face->metrics.ascender + face->metrics.descender;
  int id = static_cast<int>(faces.size());
  faces.push_back(std::move(face));
  faceIds.emplace(key, id);
  return candidate.face = id;
}

int FontLibrary::primaryFace(const std::string& fontName) {
  Resolution& resolution = resolve(fontName);
  // -2 means not looked for yet and -1 means looked for and not found, so a failed search is not
  // repeated.
  if (resolution.primary != -2) return resolution.primary;
  resolution.primary = -1;
  for (Candidate& candidate : resolution.candidates) {
    int id = openCandidate(candidate);
    if (id >= 0) {
      resolution.primary = id;
      break;
    }
  }
  return resolution.primary;
}

int FontLibrary::faceFor(const std::string& fontName, char32_t c) {
  Resolution& resolution = resolve(fontName);
  auto known = resolution.faceOf.find(c);
  if (known != resolution.faceOf.end()) return known->second;
  int chosen = firstFaceWithGlyph(fontName, resolution, c);
  // When no candidate has the character, the primary face takes it. That choice is cached like any
  // other, even when it is -1.
  if (chosen < 0) chosen = primaryFace(fontName);
  resolution.faceOf.emplace(c, chosen);
  return chosen;
}

int FontLibrary::firstFaceWithGlyph(const std::string& fontName, Resolution& resolution, char32_t c) {
  FontLocator& locator = FontLocator::shared();
  // k is also the position mayHaveGlyph is asked about, so the candidates must stay in the order
  // fontsFor gave them.
  for (std::size_t k = 0; k < resolution.candidates.size(); ++k) {
    Candidate& candidate = resolution.candidates[k];
    // The locator's coverage tables spare opening every font on the list; the
    // font's own character map has the last word.
    if (candidate.unusable || !locator.mayHaveGlyph(fontName, k, c)) continue;
    int id = openCandidate(candidate);
    // Glyph index 0 is the font's missing-glyph slot, so it counts as not having the character.
    if (id >= 0 && FT_Get_Char_Index(faces[id]->ft, c) != 0) return id;
  }
  return -1;
}

std::uint32_t FontLibrary::glyphIndex(int face, char32_t c) {
  if (face < 0 || face >= static_cast<int>(faces.size())) return 0;
  return FT_Get_Char_Index(faces[face]->ft, c);
}

float FontLibrary::advance(int face, std::uint32_t glyph) {
  if (face < 0 || face >= static_cast<int>(faces.size())) return 0;
  Face& f = *faces[face];
  auto known = f.advances.find(glyph);
  if (known != f.advances.end()) return known->second;
  FT_Fixed units = 0;
  float value = 0;
  // Unscaled advances come in font units, so the result is a fraction of the em: 512 units of 1024
  // give 0.5. A failed query is cached as 0.
  if (FT_Get_Advance(f.ft, glyph, FT_LOAD_NO_SCALE, &units) == 0)
    value = static_cast<float>(units) / static_cast<float>(f.ft->units_per_EM);
  f.advances.emplace(glyph, value);
  return value;
}

FaceMetrics FontLibrary::metrics(int face) const {
  if (face < 0 || face >= static_cast<int>(faces.size())) return {};
  return faces[face]->metrics;
}

FT_Face FontLibrary::ftFace(int face) const {
  if (face < 0 || face >= static_cast<int>(faces.size())) return nullptr;
  return faces[face]->ft;
}

const FontFaceInfo* FontLibrary::info(int face) const {
  if (face < 0 || face >= static_cast<int>(faces.size())) return nullptr;
  // Each Face is allocated on its own, so this pointer survives the growth of faces.
  return &faces[face]->info;
}

}  // namespace engine::text
