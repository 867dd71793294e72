// Dialogs over the run scene: no touch gets past them to the board or the
// HUD, the back key still opens a pause dialog every time, the game goes on
// beneath them, and the continue dialog's price line sits on its ribbon.

#include <functional>

#include "engine/RecordingRenderer.h"
#include "engine/text/Label.h"
#include "engine/text/TextLayout.h"
#include "menu/DialogMaskLayer.h"
#include "stage/BackLayer.h"
#include "stage/GuoguanLayer.h"
#include "stage/PauseLayer.h"
#include "stage/RunSceneFixture.h"

namespace run_scene_test {
namespace {

// A pair of 3s at the top left, nothing else removable, before or after.
const Picture kPair = {"3321212121", "1212121212", "2121212121", "1212121212", "2121212121",
                       "1212121212", "2121212121", "1212121212", "2121212121", "1212121212"};

class DialogsTest : public RunSceneTest {};

// What the mask of the game's dialog dims, in the scene's coordinates, drawn
// as the dialog is placed and scaled.
engine::Rect dimmedArea(GameRunScene* game) {
  DialogMaskLayer* mask = nullptr;
  engine::Node* dialog = nullptr;
  for (engine::Node* child : game->getChildren()) {
    for (engine::Node* grandchild : child->getChildren()) {
      if (auto* found = dynamic_cast<DialogMaskLayer*>(grandchild)) mask = found, dialog = child;
    }
  }
  if (!mask) return engine::Rect();
  support::RecordingRenderer recorder;
  mask->visit(recorder, dialog->getNodeToWorldTransform(), 255);
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const auto& call : recorder.calls) {
    for (const engine::Vertex& vertex : call.vertices) {
      x0 = std::min(x0, vertex.x), y0 = std::min(y0, vertex.y);
      x1 = std::max(x1, vertex.x), y1 = std::max(y1, vertex.y);
    }
  }
  return x1 < x0 ? engine::Rect() : engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

TEST_F(DialogsTest, EveryDialogOverTheRunSceneDimsTheWholeScreen) {
  struct Case {
    const char* name;
    void (*open)(GameRunScene*);
  };
  const Case cases[] = {
      {"stage result, placed at the centre", [](GameRunScene* game) { game->addGuoguanLayer(true); }},
      {"mystery announcement, placed at the centre", [](GameRunScene* game) { game->addGuoguanLayer(false); }},
      {"pause, scaled by 1.5", [](GameRunScene* game) { game->pauseGame(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRunScene* game = gameWithBoard(kPair);
    c.open(game);
    engine::Rect dimmed = dimmedArea(game);
    engine::Size visible = engine::Director::getInstance().getVisibleSize();
    EXPECT_LE(dimmed.origin.x, 0);
    EXPECT_LE(dimmed.origin.y, 0);
    EXPECT_GE(dimmed.origin.x + dimmed.size.width, visible.width);
    EXPECT_GE(dimmed.origin.y + dimmed.size.height, visible.height);
  }
}

TEST_F(DialogsTest, APauseDialogKeepsTouchesOffTheBoardAndTheHud) {
  GameRunScene* game = gameWithBoard(kPair);
  ASSERT_TRUE(press("GameRunScene.pauseGame"));
  ASSERT_EQ(countChildren<PauseLayer>(game), 1);
  EXPECT_EQ(game->getChildByTag(GameRunScene::kPauseDialogTag)->getLocalZOrder(), 50);

  tapCell(0, 9);
  EXPECT_EQ(pictureOf(game), kPair) << "the board did not see the tap";
  EXPECT_TRUE(game->touchEnabled);
  tap(game->convertToWorldSpace(engine::Vec2(600, 900)));
  EXPECT_TRUE(press("GameRunScene.pauseGame"));  // the tap lands on the dialog, not the button
  EXPECT_EQ(countChildren<PauseLayer>(game), 1);

  ASSERT_TRUE(press("PauseLayer.ctuClick", 2));
  EXPECT_EQ(countChildren<PauseLayer>(game), 0);
  EXPECT_EQ(RecordingBridge::events().back(), "pause_continue");
  tapCell(0, 9);
  EXPECT_FALSE(game->touchEnabled) << "closed, the board takes taps again";
}

TEST_F(DialogsTest, TheBackKeyOpensAnotherPauseDialogEachTime) {
  GameRunScene* game = gameWithBoard(kPair);
  pressBack();
  pressBack();
  EXPECT_EQ(countChildren<PauseLayer>(game), 2);
  EXPECT_EQ(RecordingBridge::events(), (std::vector<std::string>{"mobi_back", "mobi_back"}));
  ASSERT_TRUE(press("PauseLayer.ctuClick"));
  EXPECT_EQ(countChildren<PauseLayer>(game), 1) << "each is closed by its own button";
}

TEST_F(DialogsTest, UnderTheResultLayerAPauseDialogCannotBeReached) {
  GameRunScene* game = gameWithBoard(kPair);
  game->targetScore = 10;
  tapCell(0, 9);
  ASSERT_GT(waitFor([game] { return countChildren<GuoguanLayer>(game) == 1; }), 0);
  pressBack();
  ASSERT_EQ(countChildren<PauseLayer>(game), 1);
  EXPECT_TRUE(press("PauseLayer.exitClick"));
  EXPECT_EQ(UserInfo::sharedUserInfo()->runScene, game) << "the result layer's mask took the tap";
  EXPECT_EQ(countChildren<PauseLayer>(game), 1);

  ASSERT_TRUE(press("GuoguanLayer.onQueDing"));
  EXPECT_EQ(countChildren<GuoguanLayer>(game), 0);
  EXPECT_EQ(game->stage, 2u);
  ASSERT_TRUE(press("PauseLayer.ctuClick"));
  EXPECT_EQ(countChildren<PauseLayer>(game), 0);
}

TEST_F(DialogsTest, TheGameGoesOnBeneathThePauseDialog) {
  GameRunScene* game = gameWithBoard(kPair);
  pressBack();
  advance(10.1);
  EXPECT_TRUE(game->promptShowing) << "the hint starts behind the dialog";
}

TEST_F(DialogsTest, LeavingFromPauseKeepsTheSavedGame) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  profile->changeLeavel(3);
  profile->changePointScore(5060);
  GameRunScene* game = startGame(false);
  advance(kIntroUntilFirstCheck);
  ASSERT_EQ(game->stage, 3u);
  pressBack();
  ASSERT_TRUE(press("PauseLayer.exitClick"));
  EXPECT_NE(profile->runScene, game) << "the next scene took its place";
  EXPECT_EQ(RecordingBridge::events().back(), "pause_2main");
  EXPECT_EQ(profile->getLeavel(), 3u);
  EXPECT_EQ(profile->getPointScore(), 5060u);
  advance(1.1);
  EXPECT_NE(dynamic_cast<GameRunScene*>(scene()->getChildren().front()), game);
}

TEST_F(DialogsTest, TheContinuePriceLineSitsOnItsRibbonBetweenTheEndStars) {
  // dialog_bg.png draws the ribbon across y 280 (from the bottom, of 556) with
  // a star of radius 9 at x 26 and at x 374 (of 400).
  struct Screen {
    float width, height;
  };
  for (Screen screen : {Screen{640, 960}, Screen{768, 1024}, Screen{1080, 2340}}) {
    SCOPED_TRACE(testing::Message() << screen.width << " x " << screen.height);
    useScreen(screen.width, screen.height);
    GameRunScene* game = gameWithBoard(kPair);
    game->gameOver();
    BackLayer* dialog = nullptr;
    for (engine::Node* child : game->getChildren()) {
      if (auto* found = dynamic_cast<BackLayer*>(child)) dialog = found;
    }
    ASSERT_TRUE(dialog);
    engine::Sprite* panel = nullptr;
    engine::Label* price = nullptr;
    std::function<void(engine::Node*)> look = [&](engine::Node* node) {
      for (engine::Node* child : node->getChildren()) {
        if (!panel) panel = dynamic_cast<engine::Sprite*>(child);
        if (auto* label = dynamic_cast<engine::Label*>(child)) price = label;
        look(child);
      }
    };
    look(dialog);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->getString(), "花费15星钻即可继续通关");

    engine::Rect area = panel->getWorldBoundingBox();
    float unitX = area.size.width / panel->getContentSize().width;
    float unitY = area.size.height / panel->getContentSize().height;
    engine::Rect box = price->getWorldBoundingBox();
    EXPECT_GE(box.origin.x, area.origin.x + (26 + 9) * unitX) << "clear of the left star";
    EXPECT_LE(box.origin.x + box.size.width, area.origin.x + (374 - 9) * unitX) << "clear of the right star";
    EXPECT_NEAR(box.origin.x + box.size.width / 2, area.origin.x + area.size.width / 2, 0.01) << "centred";
    EXPECT_NEAR(box.origin.y + box.size.height / 2, area.origin.y + 280 * unitY, 0.01) << "on the ribbon";

    engine::Affine drawn = price->getNodeToWorldTransform();
    EXPECT_FLOAT_EQ(drawn.a, drawn.d) << "glyphs as high as they are wide, though the panel is drawn 0.8 high";
    // At three quarters of 32 the line is some 250 wide in any font whose
    // Chinese glyphs are an em wide: it always fits on one line.
    EXPECT_EQ(price->getLineCount(), 1u);
    // Text is as high as its size: a line drawn smaller than written fills the box.
    engine::TextStyle written;
    written.fontName = "Arial";
    written.fontSize = 32;
    engine::Size natural = engine::layoutText(price->getString(), written).size;
    float share = price->getContentSize().height / natural.height;
    if (share < 0.999f) {
      EXPECT_GT(natural.width * share, price->getContentSize().width * 0.99f) << "no smaller than fits";
    }
  }
}

}  // namespace
}  // namespace run_scene_test
