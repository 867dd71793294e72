// Run by tools/web-deps.sh under node after it builds the wasm32 prefix: links
// every library the way the game does and drives each once through a path the
// game relies on, including a C++ exception thrown inside library code, so a
// broken archive, a header from another version or a build without exceptions
// shows up here rather than as a link error or an abort in the browser.
// Everything it reads is made in memory: it must not depend on installed files.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GZIP_H
#include FT_MODULE_H
#include <nlohmann/json.hpp>
#include <png.h>
#include <pugixml.hpp>
#include <zlib.h>

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("web-deps-check: FAILED %s\n", what);
    ++failures;
  }
}

void zlibRoundTrip() {
  check(std::strcmp(zlibVersion(), ZLIB_VERSION) == 0, "zlib library and header versions agree");
  check(std::strcmp(zlibVersion(), EXPECT_ZLIB) == 0, "zlib is the pinned version");
  std::string text;
  for (int i = 0; i < 5000; ++i) text += char('a' + i * 7 % 13);
  uLongf packedSize = compressBound(text.size());
  std::vector<Bytef> packed(packedSize);
  check(compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9) == Z_OK,
        "zlib compresses");
  check(packedSize < text.size() / 10, "zlib output is smaller than a repetitive input");
  std::vector<Bytef> unpacked(text.size());
  uLongf unpackedSize = unpacked.size();
  check(uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize) == Z_OK &&
            std::string(unpacked.begin(), unpacked.begin() + unpackedSize) == text,
        "zlib gives the input back");
  packed[packedSize / 2] ^= 0x55;
  unpackedSize = unpacked.size();
  check(uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize) != Z_OK, "zlib notices damage");
}

// Encodes a small RGBA picture and decodes it again: both sides of libpng, its
// zlib use, and its setjmp error path on a damaged copy.
void pngRoundTrip() {
  check(std::strcmp(png_get_libpng_ver(nullptr), EXPECT_PNG) == 0, "libpng is the pinned version");
  const unsigned width = 7, height = 5;
  std::vector<png_byte> pixels(width * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = png_byte(i * 37 + 11);

  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = width;
  out.height = height;
  out.format = PNG_FORMAT_RGBA;
  png_alloc_size_t fileSize = 0;
  check(png_image_write_to_memory(&out, nullptr, &fileSize, 0, pixels.data(), 0, nullptr) && fileSize > 0,
        "libpng sizes the encoded picture");
  std::vector<png_byte> file(fileSize);
  check(png_image_write_to_memory(&out, file.data(), &fileSize, 0, pixels.data(), 0, nullptr),
        "libpng encodes");

  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  check(png_image_begin_read_from_memory(&in, file.data(), fileSize), "libpng reads the header back");
  in.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> decoded(PNG_IMAGE_SIZE(in));
  check(in.width == width && in.height == height && png_image_finish_read(&in, nullptr, decoded.data(), 0, nullptr) &&
            decoded == pixels,
        "libpng decodes the same pixels");

  // Damage inside the compressed data, past the header, reaches the setjmp path.
  file[fileSize - 20] ^= 0xFF;
  png_image damaged{};
  damaged.version = PNG_IMAGE_VERSION;
  bool read = png_image_begin_read_from_memory(&damaged, file.data(), fileSize);
  if (read) {
    damaged.format = PNG_FORMAT_RGBA;
    read = png_image_finish_read(&damaged, nullptr, decoded.data(), 0, nullptr);
  }
  check(!read && damaged.message[0] != '\0', "libpng reports a damaged picture");
  png_image_free(&damaged);
}

// An 8x8 bitmap font with one glyph: the only font format short enough to write
// out here, so the glyph path runs without a font file on the machine.
const char kBitmapFont[] =
    "STARTFONT 2.1\n"
    "FONT -check-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\n"
    "STARTPROPERTIES 4\n"
    "FONT_ASCENT 8\n"
    "FONT_DESCENT 0\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\n"
    "ENDPROPERTIES\n"
    "CHARS 1\n"
    "STARTCHAR star\n"
    "ENCODING 9733\n"
    "SWIDTH 1000 0\n"
    "DWIDTH 8 0\n"
    "BBX 8 8 0 0\n"
    "BITMAP\n"
    "18\n18\nFF\n7E\n3C\n66\n42\n00\n"
    "ENDCHAR\n"
    "ENDFONT\n";
const unsigned char kStarRows[8] = {0x18, 0x18, 0xFF, 0x7E, 0x3C, 0x66, 0x42, 0x00};

void freetypeLoads() {
  FT_Library library = nullptr;
  check(FT_Init_FreeType(&library) == 0, "FreeType starts");
  if (!library) return;
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  check(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) == EXPECT_FREETYPE,
        "FreeType is the pinned version");
  // The game's fonts are TrueType and OpenType collections, drawn anti-aliased.
  for (const char* module : {"truetype", "sfnt", "cff", "autofitter", "smooth"})
    check(FT_Get_Module(library, module) != nullptr, (std::string("FreeType has its ") + module + " module").c_str());

  FT_Face face = nullptr;
  check(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(kBitmapFont), sizeof kBitmapFont - 1, 0, &face) ==
            0,
        "FreeType opens a font");
  if (face) {
    check(FT_Load_Char(face, 0x2605, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0, "FreeType loads a glyph");
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    bool same = bitmap.width == 8 && bitmap.rows == 8 && bitmap.pitch == 1;
    for (unsigned row = 0; same && row < 8; ++row) same = bitmap.buffer[row] == kStarRows[row];
    check(same, "FreeType gives the glyph's rows back");

    // Gzip support is what FreeType needs zlib for.
    uLongf packedSize = compressBound(sizeof kBitmapFont);
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(kBitmapFont), sizeof kBitmapFont, 9);
    std::vector<FT_Byte> unpacked(sizeof kBitmapFont);
    FT_ULong unpackedSize = unpacked.size();
    check(FT_Gzip_Uncompress(face->memory, unpacked.data(), &unpackedSize, packed.data(), packedSize) == 0 &&
              unpackedSize == sizeof kBitmapFont &&
              std::memcmp(unpacked.data(), kBitmapFont, unpackedSize) == 0,
          "FreeType inflates through zlib");
    FT_Done_Face(face);
  }
  // A buffer this size leaves every driver enough bytes to look and say no.
  static const FT_Byte junk[4096] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  face = nullptr;
  check(FT_New_Memory_Face(library, junk, sizeof junk, 0, &face) == FT_Err_Unknown_File_Format,
        "FreeType refuses a file that is no font");

  FT_Done_FreeType(library);
}

void pugixmlParses() {
  pugi::xml_document doc;
  check(bool(doc.load_string("<plist><dict><key>frames</key><integer>12</integer></dict></plist>")),
        "pugixml parses");
  check(doc.select_node("/plist/dict/integer").node().text().as_int() == 12, "pugixml finds by XPath");
  check(std::to_string(PUGIXML_VERSION / 1000) + "." + std::to_string(PUGIXML_VERSION % 1000 / 10) == EXPECT_PUGIXML,
        "pugixml is the pinned version");
  check(!doc.load_string("<a><b></a>"), "pugixml refuses mismatched tags");
  bool threw = false;
  try {
    doc.select_node("//[");
  } catch (const pugi::xpath_exception&) {
    threw = true;
  }
  check(threw, "pugixml's exception reaches the caller");
}

void jsonParses() {
  check(std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." + std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
                std::to_string(NLOHMANN_JSON_VERSION_PATCH) ==
            EXPECT_JSON,
        "nlohmann-json is the pinned version");
  check(nlohmann::json::parse(R"({"stars":[1,2,3]})")["stars"].size() == 3, "nlohmann-json parses");
  int id = 0;
  try {
    (void)nlohmann::json::parse("{broken");
  } catch (const nlohmann::json::parse_error& e) {
    id = e.id;
  }
  check(id == 101, "nlohmann-json's parse_error reaches the caller");
}

}  // namespace

int main() {
  zlibRoundTrip();
  pngRoundTrip();
  freetypeLoads();
  pugixmlParses();
  jsonParses();
  if (failures == 0) std::printf("web-deps-check: all libraries work\n");
  return failures == 0 ? 0 : 1;
}
