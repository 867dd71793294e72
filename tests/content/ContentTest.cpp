// The built resource folder: every file the game names is present and decodes,
// and the pictures whose size the layout depends on have that size.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every content file the game's code names, in one place.
const std::vector<std::string> kNamedFiles = {
    // board
    "star_blue.png", "star_green.png", "star_purple.png", "star_red.png", "star_yellow.png",
    "star_blue_heart.png", "star_green_heart.png", "star_purple_heart.png", "star_red_heart.png",
    "star_yellow_heart.png", "blue.plist", "green.plist", "purple.plist", "red.plist", "yellow.plist",
    "bomb.plist", "rainboAction.png", "prompt_diaozhatian.png", "prompt_niub.png", "prompt_zhan.png",
    "prompt_level_clear.png", "spine/ui_20.json", "spine/ui_20.atlas",
    // run scene and its dialogs
    "bg_glintra.png", "prop_diamond_bg.png", "prop_paint.png", "prop_bomb.png", "prop_rainbow.png", "stage.png",
    "bestScore.png", "prop_pause.png", "dialog_bg2.png", "number2.png", "number3.png", "guoguan1.png",
    "shmi1.png", "queren.png", "xinxin.png", "xinxinhui.png", "dialog_bg.png", "dialog_over_title.png",
    "dialog_over_keep.png", "dialog_close.png", "dialog_title_bg.png", "dialog_title_pause.png",
    "dialog_pause_keep_circle.png", "dialog_pause_back.png", "dialog_pause_keep.png",
    // main menu and its dialogs
    "bg_menu.png", "button_start.png", "button_ctnu.png", "button_sound_on.png", "button_sound_off.png",
    "button_help.png", "zpIcon.png", "shopIcon.png", "new.png", "rank.png", "spider.png", "login_bg.png",
    "dialog_diamond_1.png", "dialog_diamond_2.png", "dialog_diamond_3.png", "dialog_diamond_4.png",
    "dialog_diamond_5.png", "login_select.png", "dialog_lingqu.png", "zp_bg.png", "zp_gift_bg.png", "zpStart.png",
    "zp_pointer.png", "zpRewardBg.png", "mdiamondIcon.png", "diamondIcon.png", "cheng.png", "shop_layer.png",
    "dialog_title_magicShop.png", "dialog_shop_item.png", "dialog_shop_money.png", "dialog_title_help.png",
    "dialog_help_1.png", "dialog_help_2.png",
    // sound
    "music.ogg", "NextGameRound.ogg", "Props_Bomb.ogg", "Props_Paint.ogg", "Props_Rainbow.ogg", "readygo.ogg",
    "pop.ogg", "combo_3.ogg",
};

// The environment variable wins over the path built into the test. A variable that is set but
// empty counts as unset, otherwise paths would start at the file system root.
std::string resourceDir() {
  if (const char* dir = std::getenv("STARFALL_RESOURCE_DIR"); dir && *dir) return dir;
  return STARFALL_DEFAULT_RESOURCE_DIR;
}

std::string pathOf(const std::string& name) { return resourceDir() + "/" + name; }

// Gives nullopt when the file cannot be opened. An empty file gives an empty string, which still
// counts as present.
std::optional<std::string> readFile(const std::string& name) {
  // Binary mode keeps the bytes as stored, which the Ogg offsets and the size check on the music
  // depend on.
  std::ifstream in(pathOf(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool endsWith(const std::string& s, const std::string& suffix) {
  // The length is compared first because the unsigned subtraction would wrap around for a string
  // shorter than the suffix.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The zero defaults double as the result of a failed decode, see pngSize.
struct Size {
  unsigned width = 0;
  unsigned height = 0;
};

// Decodes the whole image, not just its header, so a truncated file fails.
std::optional<Size> decodePng(const std::string& name, std::string* error) {
  // libpng's simplified API wants the structure zeroed and its version set before the first call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, pathOf(name).c_str())) {
    *error = image.message;
    return std::nullopt;
  }
  // The format has to be chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it: at
  // four bytes a pixel, a 64 x 64 star takes 16384 bytes.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, matching the buffer. No background colour is
  // needed because RGBA keeps the alpha channel.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    *error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return Size{image.width, image.height};
}

Size pngSize(const std::string& name) {
  std::string error;
  auto size = decodePng(name, &error);
  // A fatal assertion cannot be used in a function that returns a value, so a bad picture is
  // recorded as a failure and the caller carries on with 0 x 0.
  EXPECT_TRUE(size) << name << ": " << error;
  return size.value_or(Size{});
}

// A plist's root dict as key -> element, or empty when it does not parse.
std::map<std::string, pugi::xml_node> plistDict(pugi::xml_document& doc, const std::string& name) {
  // The nodes are handles into doc, which is why the caller owns the document and must keep it
  // alive as long as it uses the map.
  std::map<std::string, pugi::xml_node> entries;
  pugi::xml_parse_result parsed = doc.load_file(pathOf(name).c_str());
  // After a failed parse the lookups below give null nodes, the loop does not run and the map
  // stays empty.
  EXPECT_TRUE(parsed) << name << ": " << parsed.description();
  pugi::xml_node dict = doc.child("plist").child("dict");
  EXPECT_TRUE(dict) << name << ": no root dict";
  // A plist dict is a flat run of siblings, key then value. The value is the element right after
  // its key, and its tag name tells its type. If a key is repeated, the last value wins.
  for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
    entries[key.child_value()] = key.next_sibling();
  }
  return entries;
}

// "{{x,y},{w,h}}" or "{w,h}" -> the numbers in order.
std::vector<double> numbersIn(const std::string& text) {
  std::vector<double> out;
  std::string token;
  // The added comma ends a number that stands at the very end of the text, as in "512, 256". For
  // "{{2,3},{64,32}}" the result is 2, 3, 64, 32.
  for (char c : text + ",") {
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
      token += c;
    } else if (!token.empty()) {
      // std::stod throws on a token without digits, and exponents are not understood: "1e5" would
      // come out as 1 and 5.
      out.push_back(std::stod(token));
      token.clear();
    }
  }
  return out;
}

TEST(ContentFolder, HoldsEveryFileTheGameNames) {
  std::set<std::string> seen;
  for (const auto& name : kNamedFiles) {
    // insert reports false in second when the name is already in the set, which catches duplicates
    // in the list.
    EXPECT_TRUE(seen.insert(name).second) << name << " listed twice";
    // A non-fatal check lets one run report all the missing files together.
    EXPECT_TRUE(readFile(name).has_value()) << name << " missing from " << resourceDir();
  }
}

TEST(ContentFolder, EveryPictureDecodes) {
  for (const auto& name : kNamedFiles) {
    if (!endsWith(name, ".png")) continue;
    Size size = pngSize(name);
    EXPECT_GT(size.width, 0u) << name;
    EXPECT_GT(size.height, 0u) << name;
  }
}

TEST(ContentFolder, PicturesHaveTheSizesTheLayoutCountsOn) {
  struct Case {
    const char* name;
    // Equal minimum and maximum demand an exact size; 100000 stands for no practical upper limit.
    unsigned minWidth, minHeight, maxWidth, maxHeight;
    const char* why;
  };
  // The minimums follow from the positions in the last column: for dialog_bg2.png, 403 x 86 is
  // twice the text centre (201.5, 43).
  const Case cases[] = {
      {"star_blue.png", 64, 64, 64, 64, "board cells are 64 x 64"},
      {"star_green_heart.png", 64, 64, 64, 64, "board cells are 64 x 64"},
      {"number2.png", 250, 31, 250, 31, "ten 25 x 31 digit cells"},
      {"number3.png", 400, 50, 400, 50, "ten 40 x 50 digit cells"},
      {"bg_menu.png", 720, 1707, 100000, 100000, "hangs from the top of 3:4 and 9:16 screens"},
      {"bg_glintra.png", 720, 1707, 100000, 100000, "hangs from the top of 3:4 and 9:16 screens"},
      {"zp_bg.png", 640, 1, 640, 100000, "the pointer sits at half this width, the disc at the screen centre"},
      {"guoguan1.png", 360, 820, 640, 960, "holds stars at y 770 and the standing text at x 190"},
      {"login_bg.png", 530, 490, 640, 960, "holds day slots up to (469, 428)"},
      {"dialog_bg2.png", 403, 86, 640, 200, "the tip text is centred at (201.5, 43)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.why);
    Size size = pngSize(c.name);
    // A picture that failed to decode arrives as 0 x 0 and so also fails these minimums.
    EXPECT_GE(size.width, c.minWidth);
    EXPECT_GE(size.height, c.minHeight);
    EXPECT_LE(size.width, c.maxWidth);
    EXPECT_LE(size.height, c.maxHeight);
  }
  for (const char* colour : {"blue", "green", "purple", "red", "yellow"}) {
    // The empty variant is the plain star, so the two loops cover ten pictures, five colours in
    // two forms.
    for (const char* variant : {"", "_heart"}) {
      std::string name = std::string("star_") + colour + variant + ".png";
      Size size = pngSize(name);
      EXPECT_EQ(size.width, 64u) << name;
      EXPECT_EQ(size.height, 64u) << name;
    }
  }
}

TEST(ContentFolder, ParticleBurstsAreShortAndComplete) {
  const char* required[] = {
      "maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "angle", "angleVariance", "speed",
      "speedVariance", "gravityx", "gravityy", "radialAcceleration", "radialAccelVariance", "tangentialAcceleration",
      "tangentialAccelVariance", "startParticleSize", "startParticleSizeVariance", "finishParticleSize",
      "finishParticleSizeVariance", "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha",
      "startColorVarianceRed", "startColorVarianceGreen", "startColorVarianceBlue", "startColorVarianceAlpha",
      "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha", "finishColorVarianceRed",
      "finishColorVarianceGreen", "finishColorVarianceBlue", "finishColorVarianceAlpha", "sourcePositionx",
      "sourcePositiony", "sourcePositionVariancex", "sourcePositionVariancey", "rotationStart",
      "rotationStartVariance", "rotationEnd", "rotationEndVariance", "emitterType", "blendFuncSource",
      "blendFuncDestination"};
  for (const char* colour : {"blue", "green", "purple", "red", "yellow"}) {
    std::string name = std::string(colour) + ".plist";
    SCOPED_TRACE(name);
    // Declared before dict and inside the loop, so the nodes in dict stay valid for the whole pass
    // over this colour.
    pugi::xml_document doc;
    auto dict = plistDict(doc, name);
    for (const char* key : required) {
      // This must be fatal: indexing the map with a missing key would insert a null node, and the
      // number conversion below would then throw on its empty text.
      ASSERT_TRUE(dict.count(key)) << "missing " << key;
      // In a plist the tag is the type, so a number stored as a string element is caught here even
      // if its text looks numeric.
      std::string kind = dict[key].name();
      EXPECT_TRUE(kind == "real" || kind == "integer") << key << " is a " << kind;
    }
    // Relies on the loop above having proved that the key exists and is numeric.
    auto number = [&](const char* key) { return std::stod(dict[key].child_value()); };
    EXPECT_EQ(number("emitterType"), 0) << "gravity mode";
    // A burst that never ends would never remove itself from the board.
    EXPECT_GT(number("duration"), 0);
    EXPECT_LE(number("duration"), 1.0);
    EXPECT_GT(number("particleLifespan"), 0);
    EXPECT_GE(number("maxParticles"), 1);
    // Colour parts are fractions from 0 to 1, so a file written with 0 to 255 values would fail
    // here. Four of the sixteen colour keys serve as a sample.
    for (const char* key : {"startColorRed", "startColorAlpha", "finishColorBlue", "finishColorAlpha"}) {
      EXPECT_GE(number(key), 0) << key;
      EXPECT_LE(number(key), 1) << key;
    }
    ASSERT_TRUE(dict.count("textureFileName"));
    EXPECT_FALSE(dict.count("textureImageData")) << "the texture is a file of its own";
    // The texture's name comes from the plist itself, so the picture is decoded here and does not
    // depend on being in kNamedFiles.
    std::string texture = dict["textureFileName"].child_value();
    Size size = pngSize(texture);
    EXPECT_GT(size.width, 0u) << texture;
  }
}

TEST(ContentFolder, ExplosionSheetHoldsItsThreeFramesInsideItsTexture) {
  pugi::xml_document doc;
  auto dict = plistDict(doc, "bomb.plist");
  ASSERT_TRUE(dict.count("frames") && dict.count("metadata"));
  std::map<std::string, pugi::xml_node> metadata;
  // plistDict reads the root level alone, so nested dicts are walked here in the same key and
  // value pairs.
  for (pugi::xml_node key = dict["metadata"].child("key"); key; key = key.next_sibling("key")) {
    metadata[key.child_value()] = key.next_sibling();
  }
  ASSERT_TRUE(metadata.count("textureFileName") && metadata.count("size"));
  Size texture = pngSize(metadata["textureFileName"].child_value());
  auto declared = numbersIn(metadata["size"].child_value());
  ASSERT_EQ(declared.size(), 2u);
  // The frame rectangles are in texture pixels, so the size the sheet declares has to agree with
  // the decoded picture before the bounds below mean anything.
  EXPECT_EQ(declared[0], texture.width);
  EXPECT_EQ(declared[1], texture.height);

  std::map<std::string, pugi::xml_node> frames;
  for (pugi::xml_node key = dict["frames"].child("key"); key; key = key.next_sibling("key")) {
    frames[key.child_value()] = key.next_sibling();
  }
  for (const char* name : {"01.png", "02.png", "03.png"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(frames.count(name));
    std::map<std::string, pugi::xml_node> frame;
    for (pugi::xml_node key = frames[name].child("key"); key; key = key.next_sibling("key")) {
      frame[key.child_value()] = key.next_sibling();
    }
    ASSERT_TRUE(frame.count("frame") && frame.count("rotated") && frame.count("sourceSize"));
    // Plist booleans are empty elements, so the value is the tag name and not any text. A rotated
    // frame would take up its width and height swapped, which the bounds check below does not
    // allow for.
    EXPECT_STREQ(frame["rotated"].name(), "false");
    // The text has the form {{x,y},{w,h}}, so rect holds x, y, width and height in that order.
    auto rect = numbersIn(frame["frame"].child_value());
    ASSERT_EQ(rect.size(), 4u);
    EXPECT_GE(rect[0], 0);
    EXPECT_GE(rect[1], 0);
    // A frame may touch the edge: x 100 with width 28 just fits a texture 128 wide.
    EXPECT_LE(rect[0] + rect[2], texture.width);
    EXPECT_LE(rect[1] + rect[3], texture.height);
  }
}

// A region whose lines are missing or malformed keeps its zeros, and the atlas test then rejects
// it for having no width or height.
struct AtlasRegion {
  int x = 0, y = 0, width = 0, height = 0;
};

// The width and height are those the atlas text declares for its page, to be compared with the
// real picture.
struct Atlas {
  std::string page;
  int width = 0, height = 0;
  std::map<std::string, AtlasRegion> regions;
};

// The single-page text atlas: page name, its header lines, then per region a
// name line followed by indented "key: value" lines.
Atlas parseAtlas(const std::string& text) {
  Atlas atlas;
  std::istringstream in(text);
  std::string line;
  std::string current;
  // Leaves both targets as they were unless the value holds exactly two numbers.
  auto pair = [](const std::string& value, int& a, int& b) {
    auto numbers = numbersIn(value);
    if (numbers.size() == 2) {
      a = static_cast<int>(numbers[0]);
      b = static_cast<int>(numbers[1]);
    }
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    auto colon = line.find(':');
    bool indented = line[0] == ' ' || line[0] == '\t';
    // A line without a colon is a name. The first one is the page and each later one opens a
    // region, so the order of the lines carries the meaning.
    if (colon == std::string::npos) {
      if (atlas.page.empty()) {
        atlas.page = line;
      } else {
        current = line;
        atlas.regions[current] = {};
      }
      continue;
    }
    // Cuts the indentation off the key: in "  xy: 2, 130" the first character is at 2 and the
    // colon at 4, which leaves "xy". The blank at the start of the value does no harm, as
    // numbersIn skips it.
    std::string key = line.substr(line.find_first_not_of(" \t"), colon - line.find_first_not_of(" \t"));
    std::string value = line.substr(colon + 1);
    // The key "size" occurs at both levels; indentation alone tells the page's size from a
    // region's.
    if (!indented && key == "size") pair(value, atlas.width, atlas.height);
    if (indented && !current.empty()) {
      if (key == "xy") pair(value, atlas.regions[current].x, atlas.regions[current].y);
      if (key == "size") pair(value, atlas.regions[current].width, atlas.regions[current].height);
    }
  }
  return atlas;
}

TEST(ContentFolder, ChestAtlasRegionsFitTheirPage) {
  auto text = readFile("spine/ui_20.atlas");
  ASSERT_TRUE(text);
  Atlas atlas = parseAtlas(*text);
  ASSERT_FALSE(atlas.page.empty());
  // The page name is relative to the atlas file, hence the spine folder in front.
  Size page = pngSize("spine/" + atlas.page);
  EXPECT_EQ(atlas.width, static_cast<int>(page.width));
  EXPECT_EQ(atlas.height, static_cast<int>(page.height));
  ASSERT_FALSE(atlas.regions.empty());
  for (const auto& [name, r] : atlas.regions) {
    SCOPED_TRACE(name);
    EXPECT_GT(r.width, 0);
    EXPECT_GT(r.height, 0);
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    EXPECT_LE(r.x + r.width, atlas.width);
    EXPECT_LE(r.y + r.height, atlas.height);
  }
}

TEST(ContentFolder, ChestSkeletonOpensWithinItsShowingTime) {
  auto text = readFile("spine/ui_20.json");
  ASSERT_TRUE(text);
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value that the
  // next line can report.
  nlohmann::json skeleton = nlohmann::json::parse(*text, nullptr, false);
  ASSERT_FALSE(skeleton.is_discarded()) << "not JSON";
  // If the atlas cannot be read, it parses to no regions, and the attachment checks below fail
  // instead of the test crashing.
  Atlas atlas = parseAtlas(readFile("spine/ui_20.atlas").value_or(""));

  std::set<std::string> bones;
  for (const auto& bone : skeleton.at("bones")) {
    // Bones have to be listed parents first. The name is inserted after the check, so a bone that
    // names itself as its parent fails too. A root bone has no parent entry.
    if (bone.contains("parent")) {
      EXPECT_TRUE(bones.count(bone["parent"].get<std::string>())) << "parent after child: " << bone["name"];
    }
    bones.insert(bone.at("name").get<std::string>());
  }
  std::set<std::string> slots;
  for (const auto& slot : skeleton.at("slots")) {
    // Names are checked along the chain: slots against bones here, then attachments against slots
    // and atlas regions below.
    EXPECT_TRUE(bones.count(slot.at("bone").get<std::string>())) << slot["name"];
    slots.insert(slot.at("name").get<std::string>());
  }
  ASSERT_TRUE(skeleton.at("skins").is_array());
  const auto& skin = skeleton["skins"].at(0);
  EXPECT_EQ(skin.at("name"), "default");
  for (const auto& [slot, attachments] : skin.at("attachments").items()) {
    EXPECT_TRUE(slots.count(slot)) << slot;
    for (const auto& [attachment, region] : attachments.items()) {
      // The attachment's own name is what is looked up in the atlas, so the two must be spelled
      // the same.
      EXPECT_TRUE(atlas.regions.count(attachment)) << attachment << " has no atlas region";
      EXPECT_GT(region.at("width").get<double>(), 0);
    }
  }

  // The game removes the chest 1.3 s after it starts the animation.
  const auto& animation = skeleton.at("animations").at("ui_20_1");
  // Collects the latest key time over all bones and timelines, which is the moment the animation
  // comes to rest.
  double last = 0;
  for (const auto& [bone, timelines] : animation.at("bones").items()) {
    EXPECT_TRUE(bones.count(bone)) << bone;
    for (const auto& [kind, keys] : timelines.items()) {
      EXPECT_TRUE(kind == "rotate" || kind == "translate" || kind == "scale") << kind;
      // Starts below zero so that a first key at time 0 passes the strict comparison.
      double previous = -1;
      for (const auto& key : keys) {
        // A key without a time counts as 0. Keys at none, 0.4 and 1.0 therefore pass and leave
        // last at 1.0, while a second key without a time would fail as out of order.
        double time = key.value("time", 0.0);
        EXPECT_GT(time, previous) << bone << " " << kind << ": keys out of order";
        EXPECT_FALSE(key.contains("curve")) << "only linear keys";
        previous = time;
        last = std::max(last, time);
      }
    }
  }
  EXPECT_GT(last, 0.5) << "the chest should visibly open";
  EXPECT_LE(last, 1.3);
}

// Ogg page header: "OggS", version, flags, granule position (8 bytes, little
// endian) ...; the first packet of a Vorbis stream is its identification header.
struct OggInfo {
  // A rate of 0 leaves seconds at 0 as well, since the length cannot be worked out.
  int channels = 0;
  uint32_t rate = 0;
  double seconds = 0;
};

std::optional<OggInfo> readOgg(const std::string& data) {
  if (data.compare(0, 4, "OggS") != 0) return std::nullopt;
  auto id = data.find("\x01vorbis", 0);
  // The packet starts with a type byte and "vorbis", 7 bytes, then a 4-byte version, the channel
  // count at offset 11 and the rate at 12 to 15. Hence 16 bytes must be there, and the packet must
  // begin near the start of the file.
  if (id == std::string::npos || id > 64 || id + 16 > data.size()) return std::nullopt;
  OggInfo info;
  info.channels = static_cast<unsigned char>(data[id + 11]);
  // The rate is little endian: bytes 44 AC 00 00 in hex give 68 + 172 * 256 = 44100. The cast to
  // unsigned char stops bytes above 127 from being sign-extended.
  for (int i = 0; i < 4; ++i) info.rate |= static_cast<uint32_t>(static_cast<unsigned char>(data[id + 12 + i])) << (8 * i);
  // The search cannot come up empty, because the data is known to start with the same mark.
  auto lastPage = data.rfind("OggS");
  uint64_t granule = 0;
  // The granule position fills bytes 6 to 13 of the page header. On the last page it counts the
  // samples per channel up to the end of the stream.
  for (int i = 0; i < 8; ++i) granule |= static_cast<uint64_t>(static_cast<unsigned char>(data[lastPage + 6 + i])) << (8 * i);
  // 132300 samples at 44100 a second make 3 seconds, just the longest an effect may be.
  if (info.rate) info.seconds = static_cast<double>(granule) / info.rate;
  return info;
}

TEST(ContentFolder, SoundsAreVorbisAtCdRate) {
  for (const auto& name : kNamedFiles) {
    if (!endsWith(name, ".ogg")) continue;
    SCOPED_TRACE(name);
    auto data = readFile(name);
    // Fatal, because the optional is dereferenced on the next line; the same goes for info below.
    ASSERT_TRUE(data);
    auto info = readOgg(*data);
    ASSERT_TRUE(info) << "no Ogg Vorbis header";
    EXPECT_EQ(info->rate, 44100u);
    EXPECT_TRUE(info->channels == 1 || info->channels == 2);
    if (name == "music.ogg") {
      // Long enough that ten minutes of play hear it only a few times.
      EXPECT_GE(info->seconds, 120);
      EXPECT_LT(data->size(), 3u * 1024 * 1024);
    } else {
      // Effects are heard over each other and over the music: keep them short.
      EXPECT_GT(info->seconds, 0.05);
      EXPECT_LE(info->seconds, 3);
    }
  }
}

TEST(OggReader, RejectsWhatIsNotVorbis) {
  // The three inputs stop at different points: no data at all, a wrong mark at the start, and a
  // right mark with no Vorbis packet after it.
  EXPECT_FALSE(readOgg(""));
  EXPECT_FALSE(readOgg("RIFF....WAVEfmt "));
  // The zeros are built by count because a string literal would end at its first zero byte.
  EXPECT_FALSE(readOgg(std::string("OggS") + std::string(60, '\0')));
}

}  // namespace
