#pragma once
// The FreeType faces behind system-font text. Internal to the engine; main
// thread only.
//
// A font name is resolved once, through the installed FontLocator, into a
// list of candidate font files; a character is then looked up in that list
// and the answer cached. Faces are opened once per file and index and kept for
// the life of the program.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/text/TextLayout.h"

namespace engine::text {

// Vertical metrics as fractions of the em size (multiply by the font size).
struct FaceMetrics {
  float ascender = 0.8f;   // above the baseline, positive
  float descender = 0.2f;  // below the baseline, positive
  float lineHeight = 1.0f;
};

class FontLibrary {
 public:
  static FontLibrary& shared();

  // The face that draws c for this font name: the first candidate that has the
  // glyph, else the name's primary face (which will show its missing-glyph
  // box). -1 only when the locator knows no usable font at all.
  int faceFor(const std::string& fontName, char32_t c);
  // The best match for the name regardless of characters (empty lines take
  // their height from it).
  int primaryFace(const std::string& fontName);

  std::uint32_t glyphIndex(int face, char32_t c);
  // Advance of a glyph as a fraction of the em size.
  float advance(int face, std::uint32_t glyph);
  FaceMetrics metrics(int face) const;
  FT_Face ftFace(int face) const;
  const FontFaceInfo* info(int face) const;
  FT_Library freetype() const { return library; }

 private:
  FontLibrary();
  struct Candidate {
    std::string file;
    int index = 0;
    bool unusable = false;         // FreeType could not open it, or it has no outlines
    int face = -1;
  };
  struct Resolution {
    std::vector<Candidate> candidates;
    std::unordered_map<char32_t, int> faceOf;
    int primary = -2;  // -2: not looked up yet
  };
  struct Face {
    FT_Face ft = nullptr;
    FontFaceInfo info;
    FaceMetrics metrics;
    std::unordered_map<std::uint32_t, float> advances;
  };

  Resolution& resolve(const std::string& fontName);
  int firstFaceWithGlyph(const std::string& fontName, Resolution& resolution, char32_t c);
  int openCandidate(Candidate& candidate);

  FT_Library library = nullptr;
  std::map<std::string, Resolution> resolutions;
  std::map<std::pair<std::string, int>, int> faceIds;
  std::vector<std::unique_ptr<Face>> faces;
  bool reportedNoFonts = false;
};

}  // namespace engine::text
