// Spine skeletons: both skin forms, poses over time on numbered tracks, region
// quads from the atlas, and damaged files.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "LogCapture.h"
#include "RecordingRenderer.h"
#include "engine/media/SkeletonAnimation.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

const std::string kSpine = std::string(STARFALL_TEST_DATA_DIR) + "/spine/";

// Nodes here run without a director, so the test empties the auto-release pool.
class SkeletonTest : public ::testing::Test {
 protected:
  void TearDown() override { AutoreleasePool::shared().drain(); }

  static SkeletonAnimation* chest(const std::string& json = "chest.json", float scale = 1) {
    return SkeletonAnimation::createWithJsonFile(kSpine + json, kSpine + "chest.atlas", scale);
  }
};

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A good file padded with trailing blanks to one byte past the loaders' 4 MB
// cap: what refuses it is its size alone.
std::string pastTheCap(const std::string& good) {
  constexpr std::size_t kCap = 4 * 1024 * 1024;
  return good + std::string(kCap + 1 - good.size(), ' ');
}

}  // namespace

TEST_F(SkeletonTest, ABoneIsRotatedHalfwayAtHalfTheTimeline) {
  SkeletonAnimation* node = chest();
  ASSERT_FALSE(node->isEmpty());
  // The glow's colour keys run to 1.3 s, so they set the length.
  EXPECT_FLOAT_EQ(node->getAnimationDuration("ui_20_1"), 1.3f);
  EXPECT_FLOAT_EQ(node->getAnimationDuration("idle"), 2);
  EXPECT_FLOAT_EQ(node->getAnimationDuration("missing"), 0);

  ASSERT_TRUE(node->setAnimation(7, "ui_20_1", false));
  EXPECT_EQ(node->getCurrentAnimationName(7), "ui_20_1");
  EXPECT_EQ(node->getCurrentAnimationName(0), "");
  node->update(0.5f);
  auto lid = node->getBonePose("lid");
  ASSERT_TRUE(lid);
  EXPECT_NEAR(lid->rotation, 45, 1e-4);  // keys 0 and 90 at 0 s and 1 s; the curve is read as linear
  EXPECT_NEAR(lid->x, 12, 1e-4);         // setup 10 plus half of 4
  EXPECT_NEAR(lid->y, 16, 1e-4);         // setup 20 plus half of -8
  EXPECT_NEAR(node->getBonePose("gem")->scaleX, 1, 1e-4);  // its first scale key is at 0.5 s

  // Children follow their parents, turned counter-clockwise.
  Vec2 gem = node->getBoneWorldTransform("gem")->apply(Vec2());
  EXPECT_NEAR(gem.x, 12 + 16 * std::cos(3.14159265f / 4), 1e-3);
  EXPECT_NEAR(gem.y, 16 + 16 * std::sin(3.14159265f / 4), 1e-3);

  node->update(0.25f);
  EXPECT_NEAR(node->getBonePose("gem")->scaleY, 2, 1e-4);  // halfway from 1 to 3
  // Played once, it holds its last pose.
  node->update(5);
  EXPECT_NEAR(node->getBonePose("lid")->rotation, 90, 1e-4);
  EXPECT_NEAR(node->getBonePose("gem")->scaleX, 2, 1e-4);
  EXPECT_FALSE(node->getBonePose("nobody"));
}

TEST_F(SkeletonTest, LoopingWrapsAndHigherTracksWinOnTheBonesTheyKey) {
  SkeletonAnimation* node = chest();
  node->setAnimation(2, "ui_20_1", true);
  node->update(1.3f + 0.5f);
  EXPECT_NEAR(node->getBonePose("lid")->rotation, 45, 1e-3);

  ASSERT_TRUE(node->setAnimation(99, "idle", true));
  EXPECT_NEAR(node->getBonePose("lid")->rotation, -10, 1e-4);  // track 99 keys the lid's rotation
  EXPECT_NEAR(node->getBonePose("lid")->x, 12, 1e-3);          // but not its position
  node->update(1);
  EXPECT_NEAR(node->getBonePose("lid")->rotation, 0, 1e-4);
  node->clearTrack(99);
  EXPECT_EQ(node->getCurrentAnimationName(99), "");

  support::LogCapture log;
  EXPECT_FALSE(node->setAnimation(3, "no_such_animation", false));
  EXPECT_FALSE(node->setAnimation(-1, "idle", false));
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(SkeletonTest, ScaleZeroMeansOneAndOtherScalesStretchEveryLength) {
  EXPECT_FLOAT_EQ(chest("chest.json", 0)->getBonePose("lid")->x, 10);
  SkeletonAnimation* doubled = chest("chest.json", 2);
  EXPECT_FLOAT_EQ(doubled->getBonePose("lid")->x, 20);
  doubled->setAnimation(0, "ui_20_1", false);
  doubled->update(1);
  EXPECT_FLOAT_EQ(doubled->getBonePose("lid")->x, 28);  // the translation doubles too
}

TEST_F(SkeletonTest, BothSkinFormsDrawTheSameRegionQuadsInSlotOrder) {
  std::vector<std::vector<support::RecordingRenderer::Call>> drawn;
  for (const char* file : {"chest.json", "chest38.json"}) {
    SCOPED_TRACE(file);
    SkeletonAnimation* node = chest(file);
    ASSERT_FALSE(node->isEmpty());
    node->setPosition(100, 100);
    support::RecordingRenderer renderer;
    node->visit(renderer, Affine(), 255);
    // box and lid share a page and blend; the additive glow needs its own call.
    ASSERT_EQ(renderer.calls.size(), 2u);
    ASSERT_EQ(renderer.calls[0].vertices.size(), 8u);
    ASSERT_EQ(renderer.calls[1].vertices.size(), 4u);
    EXPECT_EQ(renderer.calls[1].blend, BlendMode::Additive);
    EXPECT_NE(renderer.calls[0].texture, nullptr);
    drawn.push_back(renderer.calls);
  }
  const auto& quads = drawn[0][0].vertices;
  // The box: 32 x 32 centred 16 above the root.
  EXPECT_FLOAT_EQ(quads[0].x, 84);
  EXPECT_FLOAT_EQ(quads[0].y, 100);
  EXPECT_FLOAT_EQ(quads[2].x, 116);
  EXPECT_FLOAT_EQ(quads[2].y, 132);
  // The lid's packed picture is 32 x 8, 4 up inside its 32 x 16 original, on
  // the lid bone at (10, 20); the slot colour halves its alpha.
  EXPECT_FLOAT_EQ(quads[4].x, 94);
  EXPECT_FLOAT_EQ(quads[4].y, 116);
  EXPECT_FLOAT_EQ(quads[6].y, 124);
  EXPECT_FLOAT_EQ(quads[4].u, 0.5f);
  EXPECT_FLOAT_EQ(quads[4].v, 8.0f / 64);
  EXPECT_EQ(quads[4].color.a, 128);
  // The glow is stored turned a quarter counter-clockwise: its bottom-left
  // corner samples the stored block's bottom-right.
  const auto& glow = drawn[0][1].vertices;
  EXPECT_FLOAT_EQ(glow[0].u, 4.0f / 64);
  EXPECT_FLOAT_EQ(glow[0].v, 40.0f / 64);
  EXPECT_FLOAT_EQ(glow[2].u, 0);
  EXPECT_FLOAT_EQ(glow[2].v, 32.0f / 64);

  for (std::size_t c = 0; c < 2; ++c) {
    ASSERT_EQ(drawn[0][c].vertices.size(), drawn[1][c].vertices.size());
    for (std::size_t v = 0; v < drawn[0][c].vertices.size(); ++v) {
      EXPECT_FLOAT_EQ(drawn[0][c].vertices[v].x, drawn[1][c].vertices[v].x);
      EXPECT_FLOAT_EQ(drawn[0][c].vertices[v].y, drawn[1][c].vertices[v].y);
      EXPECT_FLOAT_EQ(drawn[0][c].vertices[v].u, drawn[1][c].vertices[v].u);
    }
  }
}

TEST_F(SkeletonTest, DamagedFilesGiveOneLogLineAndAnEmptyNode) {
  support::TemporaryFolder folder;
  std::string goodAtlas = kSpine + "chest.atlas";
  std::string goodJson = kSpine + "chest.json";
  std::string deep(20000, '[');
  std::string largeJson = pastTheCap(readFile(goodJson)), largeAtlas = pastTheCap(readFile(goodAtlas));
  struct Case {
    const char* name;
    std::string json;   // written when the case names a skeleton file of its own
    std::string atlas;  // likewise for the atlas
  };
  const Case cases[] = {
      {"truncated JSON", R"({"bones": [{"name": "root"})", ""},
      {"not an object", "[1, 2, 3]", ""},
      {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18), ""},
      {"no bones", "{}", ""},
      {"unknown parent", R"({"bones": [{"name": "root"}, {"name": "a", "parent": "ghost"}]})", ""},
      {"second root", R"({"bones": [{"name": "root"}, {"name": "a"}]})", ""},
      {"slot on unknown bone", R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "ghost"}]})", ""},
      {"skins of the wrong type", R"({"bones": [{"name": "root"}], "skins": 7})", ""},
      {"timeline keys not objects",
       R"({"bones": [{"name": "root"}], "animations": {"a": {"bones": {"root": {"rotate": [1, 2]}}}}})", ""},
      {"nested without end", deep, ""},
      {"atlas of garbage", "", std::string("\0\1\2\3binary", 10)},
      {"atlas with a bad size", "", "chest.png\nsize: 64,x\nbox\n  xy: 0, 0\n"},
      {"atlas without regions", "", "chest.png\nsize: 64,64\n"},
      {"skeleton past 4 MB", largeJson, ""},
      {"atlas past 4 MB", "", largeAtlas},
      {"missing skeleton", "-", ""},
      {"missing atlas", "", "-"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string json = goodJson, atlas = goodAtlas;
    std::string stem = folder.path() + "/case" + std::to_string(n++);
    if (!c.json.empty()) {
      json = stem + ".json";
      if (c.json != "-") writeFile(json, c.json);
    }
    if (!c.atlas.empty()) {
      atlas = stem + ".atlas";
      if (c.atlas != "-") writeFile(atlas, c.atlas);
    }
    support::LogCapture log;
    SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(json, atlas, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isEmpty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(c.json.empty() ? atlas : json), std::string::npos) << log.lines[0];
    EXPECT_FALSE(node->setAnimation(0, "ui_20_1", false));
    node->update(1);
    support::RecordingRenderer renderer;
    node->visit(renderer, Affine(), 255);
    EXPECT_TRUE(renderer.calls.empty());
    // The same damaged file again is not reported again.
    SkeletonAnimation::createWithJsonFile(json, atlas, 0);
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(SkeletonTest, ASkeletonReadAheadIsReadOnceItsFilesAreHereAndNotAgainWhenShown) {
  support::TemporaryFolder folder;
  std::string json = folder.path() + "/ahead.json", atlas = folder.path() + "/ahead.atlas";
  writeFile(json, readFile(kSpine + "chest.json"));
  writeFile(atlas, readFile(kSpine + "chest.atlas"));
  writeFile(folder.path() + "/chest.png", readFile(kSpine + "chest.png"));  // the atlas's page

  SkeletonAnimation::prefetch(json, atlas, 0);
  SkeletonAnimation::prefetch(json, atlas, 1);  // the same: scale 0 means 1
  ASSERT_TRUE(SkeletonAnimation::prefetchWaiting());
  // The atlas is still on its way: nothing is read.
  auto onlySkeleton = [&](const std::string& path) { return path == json; };
  EXPECT_FALSE(SkeletonAnimation::readNextPrefetch(onlySkeleton));
  EXPECT_TRUE(SkeletonAnimation::prefetchWaiting());
  auto everything = [](const std::string&) { return true; };
  EXPECT_TRUE(SkeletonAnimation::readNextPrefetch(everything));
  EXPECT_FALSE(SkeletonAnimation::prefetchWaiting()) << "asked for twice, read once";
  EXPECT_FALSE(SkeletonAnimation::readNextPrefetch(everything));

  // The node comes from what was read ahead: the files are no longer read.
  writeFile(json, "damaged");
  writeFile(atlas, "damaged");
  support::LogCapture log;
  SkeletonAnimation* node = SkeletonAnimation::createWithJsonFile(json, atlas, 0);
  EXPECT_FALSE(node->isEmpty());
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
  EXPECT_FLOAT_EQ(node->getAnimationDuration("ui_20_1"), 1.3f);
  // Asked for once read, it is not waiting again.
  SkeletonAnimation::prefetch(json, atlas, 0);
  EXPECT_FALSE(SkeletonAnimation::prefetchWaiting());

  // A damaged one read ahead is reported once, by the reading: what is
  // rehearsed of it afterwards (it is posed and drawn once) adds nothing.
  std::string damagedJson = folder.path() + "/damaged.json";
  writeFile(damagedJson, "{\"bones\": [");
  SkeletonAnimation::prefetch(damagedJson, atlas, 0);
  EXPECT_TRUE(SkeletonAnimation::readNextPrefetch(everything));
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(SkeletonAnimation::createWithJsonFile(damagedJson, atlas, 0)->isEmpty());
  EXPECT_EQ(log.lines.size(), 1u);
}
