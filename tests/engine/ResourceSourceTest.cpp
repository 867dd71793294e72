// Content read through an installed ResourceSource, as the browser host serves
// its downloads: pictures come from the source's bytes, with no file on disk.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/storage/ResourceSource.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// Files held in memory; counts what was asked of it.
class MemorySource : public ResourceSource {
 public:
  // Keyed by the full path the engine asks for, root included, as in "/served/pic.png".
  std::map<std::string, std::vector<unsigned char>> files;
  // Paths passed to read, in order, whether found or not; isFile and fileSize leave no trace here.
  std::vector<std::string> reads;

  bool isFile(const std::string& path) override { return files.count(path) > 0; }
  std::optional<std::uintmax_t> fileSize(const std::string& path) override {
    auto found = files.find(path);
    // No value means there is no such file; an empty file gives 0.
    if (found == files.end()) return std::nullopt;
    return found->second.size();
  }
  std::optional<std::vector<unsigned char>> read(const std::string& path) override {
    reads.push_back(path);
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
};

// A 3 x 2 picture, every pixel a different colour.
std::vector<unsigned char> encodedPicture(const support::TemporaryFolder& folder, Image& image) {
  image.width = 3;
  image.height = 2;
  // Red runs 0, 40, up to 200, so it fits a byte. The cast is needed because a braced list refuses
  // a narrowing conversion.
  for (int i = 0; i < 6; ++i) image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(40 * i), 7, 9, 255});
  std::string file = folder.path() + "/made.png";
  EXPECT_TRUE(savePng(image, file));
  // Reads the disk directly, because the shared source is the one in memory by now and does not
  // hold this file.
  auto bytes = FileSystemSource().read(file);
  EXPECT_TRUE(bytes.has_value());
  // A failed EXPECT does not leave the function, so a missing file must still give something to
  // return.
  return bytes.value_or(std::vector<unsigned char>());
}

class ResourceSourceTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    previousRoot = FileUtils::shared().resourceRoot();
    FileUtils::shared().setResourceRoot("/served");
    TextureCache::shared().removeAll();
    auto owned = std::make_unique<MemorySource>();
    // The pointer is taken before ownership moves to the shared source. It is good only until
    // TearDown replaces that source.
    source = owned.get();
    ResourceSource::setShared(std::move(owned));
  }
  void TearDown() override {
    // Pictures made from the memory source are dropped before it goes, so that later tests do not
    // find them in the cache.
    TextureCache::shared().removeAll();
    ResourceSource::setShared(nullptr);
    FileUtils::shared().setResourceRoot(previousRoot);
    EngineTest::TearDown();
  }

  support::TemporaryFolder folder;
  MemorySource* source = nullptr;
  std::string previousRoot;
};

TEST_F(ResourceSourceTest, APictureIsSizedAndDecodedFromTheSourcesBytes) {
  Image made;
  source->files["/served/pic.png"] = encodedPicture(folder, made);
  Sprite* sprite = Sprite::create("pic.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->getContentSize(), Size(3, 2));
  ASSERT_NE(sprite->getTexture(), nullptr);
  const Image* pixels = sprite->getTexture()->pixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->rgba, made.rgba);
  // Two reads, one for the size and one for the pixels: asking for a prefix costs this source a
  // whole read.
  EXPECT_EQ(source->reads, (std::vector<std::string>{"/served/pic.png", "/served/pic.png"}));
}

TEST_F(ResourceSourceTest, APrefixIsCutFromTheWholeFileAndAShortFileGivesAllItHas) {
  source->files["/served/short"] = {1, 2, 3};
  // MemorySource does not override readPrefix, so this tests the base class's version, which works
  // through read.
  EXPECT_EQ(source->readPrefix("/served/short", 2), (std::vector<unsigned char>{1, 2}));
  EXPECT_EQ(source->readPrefix("/served/short", 10), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_FALSE(source->readPrefix("/served/none", 2).has_value());
}

}  // namespace
