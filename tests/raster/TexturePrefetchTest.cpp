// Pictures asked for ahead of the screen that shows them: decoded one at a
// time when the backend has time, only once their files can be read, held
// past a scene's leaving while the asker keeps its handle, and then drawn
// without being decoded again.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/raster/RasterRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "support/TestSupport.h"

using engine::Director;
using engine::Image;
using engine::Sprite;
using engine::Texture;
using engine::TextureCache;
using engine::raster::drawDirectorFrame;
using engine::raster::PixelTarget;
using engine::raster::RasterRenderer;

namespace {

class TexturePrefetchTest : public support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TextureCache::shared().removeAll();
    Image image{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 180)};
    for (const char* name : {"first", "second", "late", "unused"}) {
      files.push_back(folder.path() + "/" + name + ".png");
      ASSERT_TRUE(engine::savePng(image, files.back()));
    }
  }
  void TearDown() override {
    TextureCache::shared().removeAll();
    EngineTest::TearDown();
  }

  std::size_t drawFrame() {
    drawDirectorFrame(Director::getInstance(), renderer, PixelTarget{pixels.data(), 64, 64, 64}, true);
    return renderer.lastFrameStats().uploads;
  }

  static engine::Scene* sceneShowing(const std::vector<std::string>& shown) {
    engine::Scene* scene = engine::Scene::create();
    for (const std::string& file : shown) scene->addChild(Sprite::create(file));
    return scene;
  }

  support::TemporaryFolder folder;
  std::vector<std::string> files;  // first, second, late, unused
  RasterRenderer renderer;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(64 * 64);
};

TEST_F(TexturePrefetchTest, PicturesAreReadInTurnOnceTheirFilesCanBe) {
  TextureCache& cache = TextureCache::shared();
  std::set<std::string> arrived{files[0], files[1], files[3]};
  auto readable = [&](const std::string& path) { return arrived.count(path) > 0; };
  auto handle = cache.prefetch({files[0], folder.path() + "/missing.png", files[2], files[1]});
  EXPECT_EQ(cache.size(), 0u) << "asking reads nothing yet";
  EXPECT_TRUE(cache.prefetchWaiting());

  Texture* first = cache.takeNextPrefetch(readable);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->path(), files[0]);
  EXPECT_TRUE(renderer.prepare(*first));
  // The missing file is passed over, the one still on its way waits.
  Texture* second = cache.takeNextPrefetch(readable);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->path(), files[1]);
  EXPECT_EQ(cache.takeNextPrefetch(readable), nullptr);
  EXPECT_TRUE(cache.prefetchWaiting()) << "the late file is still to be read";
  EXPECT_EQ(handle->waitingCount(), 1u);

  arrived.insert(files[2]);
  Texture* late = cache.takeNextPrefetch(readable);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->path(), files[2]);
  EXPECT_FALSE(cache.prefetchWaiting());
  EXPECT_EQ(cache.takeNextPrefetch(readable), nullptr);

  // Drawn, the prepared picture needs no copy; the others are copied now.
  Director::getInstance().replaceScene(sceneShowing({files[0]}));
  step();
  EXPECT_EQ(drawFrame(), 0u) << "the prepared picture was copied again";
  Director::getInstance().replaceScene(sceneShowing({files[0], files[1]}));
  step();
  EXPECT_EQ(drawFrame(), 1u);
}

// The prefetched pictures outlast scenes leaving while the handle lives; once
// it is gone, those the next scene holds stay and the rest go.
TEST_F(TexturePrefetchTest, PicturesAreHeldUntilTheNextSceneHoldsThem) {
  TextureCache& cache = TextureCache::shared();
  Director& director = Director::getInstance();
  auto handle = cache.prefetch({files[0], files[3]});
  while (Texture* texture = cache.takeNextPrefetch(nullptr)) EXPECT_TRUE(renderer.prepare(*texture));
  ASSERT_EQ(cache.size(), 2u);

  director.replaceScene(sceneShowing({files[1]}));
  step();
  EXPECT_EQ(cache.size(), 3u) << "a scene leaving let go of pictures asked for ahead";

  engine::Scene* next = sceneShowing({files[0]});
  handle.reset();
  director.replaceScene(next);
  step();
  EXPECT_EQ(cache.size(), 1u) << "only the picture the new scene shows should be left";
  EXPECT_FALSE(cache.prefetchWaiting());
  EXPECT_EQ(drawFrame(), 0u) << "the picture asked for ahead was decoded again";
}

// The next screen asks for what the current one read ahead for it while the
// current one still holds it; it keeps holding it after the current one goes.
TEST_F(TexturePrefetchTest, AScreenTakesOverWhatTheOneBeforeItReadAhead) {
  TextureCache& cache = TextureCache::shared();
  Director& director = Director::getInstance();
  auto menus = cache.prefetch({files[0], files[1]});
  Texture* first = cache.takeNextPrefetch(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(renderer.prepare(*first));

  auto games = cache.prefetch({files[0], files[1]});
  menus.reset();
  director.replaceScene(sceneShowing({files[2]}));
  step();
  EXPECT_EQ(cache.size(), 2u) << "the picture read ahead went with the screen that asked for it first";
  Texture* second = cache.takeNextPrefetch(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->path(), files[1]) << "the one not read yet is still to come";

  director.replaceScene(sceneShowing({files[0]}));
  step();
  EXPECT_EQ(drawFrame(), 0u) << "the picture read ahead was decoded again";
}

}  // namespace
