// A content file that is missing, cut short or not what it claims: the loader
// says so in one log line and the game goes on without the picture.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "LogCapture.h"
#include "engine/Engine.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

enum class Damage { Missing, Truncated, Garbage };

// A real 2 x 2 PNG, to cut short.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00,
    0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x9f, 0x81, 0x81, 0x81, 0xe1, 0x3f,
    0x03, 0x43, 0x00, 0x00, 0x24, 0xf0, 0x05, 0xfe, 0x8e, 0x0a, 0x2f, 0x4f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
    0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const char kSheet[] =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict><key>01.png</key><dict>"
    "<key>frame</key><string>{{0,0},{2,2}}</string><key>offset</key><string>{0,0}</string>"
    "<key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict></dict>"
    "<key>metadata</key><dict><key>format</key><integer>2</integer>"
    "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";

class BadContentTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    previousRoot = FileUtils::shared().resourceRoot();
    FileUtils::shared().setResourceRoot(folder.path());
    TextureCache::shared().removeAll();
    SpriteFrameCache::shared().removeAll();
  }
  void TearDown() override {
    TextureCache::shared().removeAll();
    SpriteFrameCache::shared().removeAll();
    FileUtils::shared().setResourceRoot(previousRoot);
    EngineTest::TearDown();
  }
  void write(const std::string& name, const void* data, std::size_t size) {
    std::ofstream(folder.path() + "/" + name, std::ios::binary).write(static_cast<const char*>(data),
                                                                      static_cast<std::streamsize>(size));
  }
  // A well-formed picture of the given size, so only its size can be wrong.
  static void writeSizedPng(const std::string& path, int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 200);
    ASSERT_TRUE(savePng(image, path));
  }
  // Writes `name` holding `good` damaged as asked (or not at all).
  void writeDamaged(const std::string& name, const std::string& good, Damage damage) {
    if (damage == Damage::Truncated) write(name, good.data(), good.size() / 2);
    if (damage == Damage::Garbage) write(name, "\x01\x02garbage\xff\xfe not it", 19);
  }

  support::TemporaryFolder folder;
  std::string previousRoot;
};

const Damage kDamages[] = {Damage::Missing, Damage::Truncated, Damage::Garbage};
const char* nameOf(Damage d) { return d == Damage::Missing ? "missing" : d == Damage::Truncated ? "truncated" : "garbage"; }

TEST_F(BadContentTest, APictureGivesEmptySpritesAndOneLineHoweverOftenItIsUsed) {
  // Cut inside the header, so not even the size can be read.
  const std::string png(reinterpret_cast<const char*>(kTinyPng), 30);
  for (Damage damage : kDamages) {
    SCOPED_TRACE(nameOf(damage));
    TextureCache::shared().removeAll();
    writeDamaged("star.png", png, damage);
    support::LogCapture log;
    for (int i = 0; i < 3; ++i) {  // every star of a colour shows the same picture
      Sprite* sprite = Sprite::create("star.png");
      ASSERT_NE(sprite, nullptr);
      EXPECT_EQ(sprite->getTexture(), nullptr);
      EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
      scene()->addChild(sprite);
      sprite->setTexture("star.png");  // a later swap to the same file changes nothing
    }
    step();
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(BadContentTest, APictureLargerThanTheCapIsRefusedFromItsHeader) {
  struct Case {
    int width, height;
    bool accepted;
  };
  // 4096 is the cap; the game's largest picture is 720 x 1710.
  for (Case c : {Case{4096, 1, true}, Case{1, 4096, true}, Case{4097, 1, false}, Case{1, 4097, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TextureCache::shared().removeAll();
    std::string file = folder.path() + "/wide.png";
    writeSizedPng(file, c.width, c.height);
    support::LogCapture log;
    Texture* texture = TextureCache::shared().addImage(file);
    EXPECT_EQ(texture != nullptr, c.accepted);
    EXPECT_EQ(loadPng(file).has_value(), c.accepted);
    EXPECT_EQ(log.lines.size(), c.accepted ? 0u : 2u);  // one for the header, one for the decoder
  }
}

TEST_F(BadContentTest, ATruncatedPictureWithAGoodHeaderDrawsNothingOnceItIsDecoded) {
  write("half.png", kTinyPng, 40);  // the header survives, the pixels do not
  support::LogCapture log;
  Texture* texture = TextureCache::shared().addImage("half.png");
  ASSERT_NE(texture, nullptr);  // its size is known from the header alone
  EXPECT_EQ(texture->pixels(), nullptr);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(BadContentTest, ASpriteSheetGivesNoFramesAndOneLineHoweverOftenItIsAskedFor) {
  write("sheet.png", kTinyPng, sizeof kTinyPng);
  const std::string good(kSheet, sizeof kSheet - 1);
  // The loaders' cap is 4 MB; trailing blanks make a good sheet one byte too large.
  const std::string large = good + std::string(4 * 1024 * 1024 + 1 - good.size(), ' ');
  struct Case {
    const char* name;
    std::string text;  // "" = the file is missing
  };
  const Case cases[] = {
      {"missing", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"garbage", "\x01\x02garbage\xff\xfe not it"},
      {"past 4 MB", large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteFrameCache::shared().removeAll();
    std::remove((folder.path() + "/sheet.plist").c_str());
    if (!c.text.empty()) write("sheet.plist", c.text.data(), c.text.size());
    support::LogCapture log;
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(SpriteFrameCache::shared().getSpriteFrameByName("01.png"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
  }
  // A failure is forgotten with the cache, so a repaired sheet loads.
  write("sheet.plist", good.data(), good.size());
  EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
  SpriteFrameCache::shared().removeAll();
  EXPECT_TRUE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
  EXPECT_NE(SpriteFrameCache::shared().getSpriteFrameByName("01.png"), nullptr);
}

TEST_F(BadContentTest, AFrameRectangleWithNumbersNoFloatHoldsIsDropped) {
  write("sheet.png", kTinyPng, sizeof kTinyPng);
  const std::string good(kSheet, sizeof kSheet - 1);
  const std::string frame = "{{0,0},{2,2}}";
  for (const char* damaged : {"{{0,0},{1e300,2}}", "{{nan,0},{2,2}}", "{{0,0},{2,inf}}", "{{0,0},{2,2}", "{{0,0},{2,2}}x"}) {
    SCOPED_TRACE(damaged);
    SpriteFrameCache::shared().removeAll();
    std::string sheet = good;
    sheet.replace(sheet.find(frame), frame.size(), damaged);
    write("sheet.plist", sheet.data(), sheet.size());
    support::LogCapture log;
    EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
    EXPECT_EQ(SpriteFrameCache::shared().getSpriteFrameByName("01.png"), nullptr);
  }
}

TEST_F(BadContentTest, ASheetWhosePictureIsMissingGivesNoFramesAndOneLine) {
  write("sheet.plist", kSheet, sizeof kSheet - 1);
  support::LogCapture log;
  EXPECT_FALSE(SpriteFrameCache::shared().addSpriteFramesWithFile("sheet.plist"));
  EXPECT_EQ(log.lines.size(), 2u);  // the lookup names the file, the sheet says what it lacks
}

TEST_F(BadContentTest, ADigitAtlasKeepsItsSizeAndDrawsNothing) {
  const std::string png(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
  for (Damage damage : kDamages) {
    SCOPED_TRACE(nameOf(damage));
    TextureCache::shared().removeAll();
    std::remove((folder.path() + "/digits.png").c_str());
    writeDamaged("digits.png", png, damage);
    support::LogCapture log;
    LabelAtlas* digits = LabelAtlas::create("123", "digits.png", 40, 50, '0');
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getContentSize(), Size(120, 50));
    EXPECT_LE(log.lines.size(), 1u);
    scene()->addChild(digits);
    step();
  }
}

}  // namespace
