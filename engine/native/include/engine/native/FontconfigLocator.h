#pragma once
// Font lookup on a desktop: fontconfig's sorted list of fonts for the family
// name, with each font's character set, so a Chinese character in an "Arial"
// label comes from a CJK font without opening every font on the list.

#include <map>
#include <vector>

#include "engine/text/FontLocator.h"

typedef struct _FcCharSet FcCharSet;

namespace engine::native {

class FontconfigLocator : public FontLocator {
 public:
  FontconfigLocator();
  ~FontconfigLocator() override;

  std::vector<FontFile> fontsFor(const std::string& family) override;
  bool mayHaveGlyph(const std::string& family, std::size_t k, char32_t c) override;

 private:
  bool usable = false;
  // Per family, the character set of each font fontsFor() answered with
  // (owned copies; null where fontconfig gave none).
  std::map<std::string, std::vector<FcCharSet*>> charsets;
};

}  // namespace engine::native
