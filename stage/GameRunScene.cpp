// Creation and tear-down of the run scene, loading the game it plays, and the
// pause entries (HUD button and back key).

#include "stage/GameRunScene.h"

#include <cstdio>
#include <optional>

#include "app/PlatformBridge.h"
#include "board/Board.h"
#include "board/ColorBox.h"
#include "board/HoverOutline.h"
#include "engine/director/Director.h"
#include "engine/input/Hover.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/SkeletonAnimation.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/text/Label.h"
#include "profile/UserInfo.h"
#include "stage/PauseLayer.h"
#include "stage/StageRules.h"
#include "stage/ZOrder.h"

engine::Scene* GameRunScene::scene(bool newGame) {
  engine::Scene* scene = engine::Scene::create();
  GameRunScene* layer = GameRunScene::create();
  layer->setGameInfo(newGame);
  scene->addChild(layer);
  return scene;
}

std::vector<std::string> GameRunScene::firstPictures() {
  return {"bg_glintra.png",      "star_blue.png",      "star_green.png",      "star_purple.png",   "star_red.png",
          "star_yellow.png",     "star_blue_heart.png", "star_green_heart.png", "star_purple_heart.png",
          "star_red_heart.png",  "star_yellow_heart.png", "particle_spark.png", "prop_diamond_bg.png",
          "prop_paint.png",      "prop_bomb.png",      "prop_rainbow.png",    "stage.png",         "bestScore.png",
          "prop_pause.png",      "dialog_bg2.png",     "number3.png",         "number2.png",       "prompt_diaozhatian.png",
          "prompt_niub.png",     "prompt_zhan.png",    "prompt_level_clear.png", "spine/ui_20.png"};
}

void GameRunScene::readFilesAhead() {
  engine::SkeletonAnimation::prefetch(kChestSkeleton, kChestAtlas, 0);
  for (int colour = 1; board::isStarColour(colour); ++colour) engine::ParticleSystem::prefetch(ColorBox::particleFor(colour));
}

GameRunScene* GameRunScene::create() {
  auto* layer = new GameRunScene();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  return engine::autoreleased(layer);
}

GameRunScene::~GameRunScene() {
  if (hoverListener) engine::Hover::shared().removeListener(hoverListener);
  removeAllChildrenWithCleanup(true);
  engine::Director::getInstance().getEventDispatcher().removeEventListener(touchListener.get());
  // Every way out of the scene clears the profile's pointer first; a scene
  // torn down any other way (a test, the program's end) must not leave it
  // dangling for the next diamond change.
  UserInfo* profile = UserInfo::sharedUserInfo();
  if (profile->runScene == this) profile->runScene = nullptr;
}

bool GameRunScene::init() {
  if (!Layer::init()) return false;
  // The pictures the menu read ahead for the first taps (bursts, praise, the
  // chest) would go with the menu before the first tap shows them.
  laterPictures = engine::TextureCache::shared().prefetch(firstPictures());
  // Read by the menu while it rested, or else while the board drops in,
  // rather than in the frame of the first chest or burst.
  readFilesAhead();
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  auto* background = engine::Sprite::create("bg_glintra.png");
  background->setAnchorPoint(engine::Vec2(0.5f, 1));
  background->setPosition(visible.width / 2, visible.height);
  addChild(background, ZOrder::kBackground);
  UserInfo::sharedUserInfo()->runScene = this;
  hoverListener = engine::Hover::shared().addListener([this] { refreshHoverOutline(); });
  bestScoreAtlas = nullptr;
  createSceneItems();
  resetBoxArray();
  return true;
}

void GameRunScene::setGameInfo(bool newGame) {
  UserInfo* profile = UserInfo::sharedUserInfo();
  targetReached = false;
  highestScore = static_cast<std::uint32_t>(profile->getHighestScore());
  refreshDiamondLabel();

  stageNewsLabel = engine::Label::createWithSystemFont("", "Arial", 80);
  targetNewsLabel = engine::Label::createWithSystemFont("", "Arial", 80);
  stageNewsLabel->setVisible(false);
  targetNewsLabel->setVisible(false);
  addChild(stageNewsLabel, ZOrder::kBackground);
  addChild(targetNewsLabel, ZOrder::kBackground);

  if (newGame) {
    stage = 1;
    score = 0;
    targetScore = StageRules::kFirstTarget;
  } else {
    score = static_cast<std::uint32_t>(profile->getScore());
    stage = profile->getLeavel();
    targetScore = static_cast<std::uint32_t>(profile->getPointScore());
    if (stage == 0) stage = 1;
    if (targetScore == 0) targetScore = StageRules::kFirstTarget;
  }
  // Saved like every later stage: until then the profile holds whatever game
  // was saved before, and a continue or a paid retry would play that one.
  saveSoon();
  setLabelInfo();
  doNewsAnimationOne();
}

void GameRunScene::refreshDiamondLabel() {
  if (!diamondLabel) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", UserInfo::sharedUserInfo()->getDiamond());
  diamondLabel->setString(text);
}

void GameRunScene::showStage(engine::Ref*) {}

void GameRunScene::showDiamond(engine::Ref*) {}

void GameRunScene::pauseGame(engine::Ref*) { openPauseDialog(); }

void GameRunScene::openPauseDialog() {
  PauseLayer* dialog = PauseLayer::create();
  dialog->setTag(kPauseDialogTag);
  addChild(dialog, ZOrder::kPauseDialog);
}

void GameRunScene::onKeyReleased(engine::KeyCode key, engine::Event*) {
  if (key != engine::KeyCode::Back) return;
  umengEvent("mobi_back");
  openPauseDialog();
}

void GameRunScene::refreshHoverOutline() {
  const std::optional<engine::Vec2>& pointer = engine::Hover::shared().point();
  std::vector<board::Cell> group;
  if (pointer && touchEnabled && pointer->x >= 0 && pointer->y >= 0) {
    group = board::groupAt(currentBoard(), {static_cast<int>(pointer->x / kCellSize), static_cast<int>(pointer->y / kCellSize)});
    // A single star is no move: nothing to show.
    if (group.size() < 2) group.clear();
  }
  if (group.empty() && !hoverOutline) return;
  if (!hoverOutline) {
    hoverOutline = HoverOutline::create();
    addChild(hoverOutline, ZOrder::kHoverOutline);
  }
  hoverOutline->setCells(std::move(group));
}
