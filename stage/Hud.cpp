// The heads-up display: prop buttons with their counts, diamonds, stage and
// best score, target, score, the tip line, and the pause button; then the
// board's touch listener and the back key.
//
// Positions follow the pictures placed before them (their unscaled widths),
// so the layout adapts to the content and to the visible width.

#include <string>

#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "profile/UserInfo.h"
#include "stage/GameRunScene.h"
#include "stage/ZOrder.h"

namespace {

engine::MenuItemImage* imageButton(const char* file, float scale, engine::MenuHandler handler) {
  auto* button = engine::MenuItemImage::create(file, file, std::move(handler));
  button->setScale(scale);
  return button;
}

// The content size leaves out setScale, so a picture 80 wide counts as 80 even on a button scaled
// by 1.5. The gaps in createSceneItems are tuned to that.
float widthOf(const engine::Node* node) { return node->getContentSize().width; }

engine::Label* hudLabel(const std::string& text, const char* font, float size, engine::Vec2 position) {
  auto* label = engine::Label::createWithSystemFont(text, font, size);
  label->setPosition(position);
  return label;
}

}  // namespace

// Builds the display and hooks up input. Run it before setLabelInfo, which writes to the target,
// tip and score labels without a null test. A second run would add a second set of nodes and
// listeners, as nothing here looks for an earlier one.
void GameRunScene::createSceneItems() {
  UserInfo* profile = UserInfo::sharedUserInfo();
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  const float w = visible.width;
  const float h = visible.height;

  auto* diamondButton = imageButton("prop_diamond_bg.png", 1.2f, MENU_HANDLER(GameRunScene, showDiamond));
  diamondButton->setPosition(w - widthOf(diamondButton) / 2 - 25, h - 150);
  auto* paintButton = imageButton("prop_paint.png", 1.5f, MENU_HANDLER(GameRunScene, doPaint));
  // The three prop buttons form a chain from the left edge, each centre one picture width plus 35
  // after the last. With pictures 80 wide the centres fall at 75, 190 and 305.
  paintButton->setPosition(widthOf(paintButton) / 2 + 35, h - 150);
  auto* bombButton = imageButton("prop_bomb.png", 1.5f, MENU_HANDLER(GameRunScene, doBomb));
  bombButton->setPosition(paintButton->getPositionX() + widthOf(paintButton) + 35, paintButton->getPositionY());
  auto* rainbowButton = imageButton("prop_rainbow.png", 1.5f, MENU_HANDLER(GameRunScene, dorainBow));
  rainbowButton->setPosition(bombButton->getPositionX() + widthOf(bombButton) + 35, bombButton->getPositionY());
  auto* stageButton = imageButton("stage.png", 0.8f, MENU_HANDLER(GameRunScene, showStage));
  stageButton->setPosition(56, h - 50);
  auto* bestButton = imageButton("bestScore.png", 0.8f, MENU_HANDLER(GameRunScene, showStage));
  bestButton->setPosition(w / 2, h - 50);

  // The counts are copied into the scene here. From then on the props spend from these members and
  // write each new value back to the profile, so the members, not the profile, decide whether a
  // piece is owned.
  rainbowCount = profile->getRainBow();
  rainbowCountLabel = hudLabel(std::to_string(rainbowCount), "Arial", 30,
                               rainbowButton->getPosition() - engine::Vec2(0, 30));
  addChild(rainbowCountLabel, ZOrder::kHudLabels);
  paintCount = profile->getPaint();
  paintCountLabel = hudLabel(std::to_string(paintCount), "Arial", 30, paintButton->getPosition() - engine::Vec2(0, 30));
  addChild(paintCountLabel, ZOrder::kHudLabels);
  bombCount = profile->getBomb();
  bombCountLabel = hudLabel(std::to_string(bombCount), "Arial", 30, bombButton->getPosition() - engine::Vec2(0, 30));
  addChild(bombCountLabel, ZOrder::kHudLabels);

  auto* pauseButton = imageButton("prop_pause.png", 1.5f, MENU_HANDLER(GameRunScene, pauseGame));
  pauseButton->setPosition(bestButton->getPositionX() + widthOf(bestButton) / 2 + 50, bestButton->getPositionY());

  auto* menu = engine::Menu::create();
  for (engine::MenuItem* item : {static_cast<engine::MenuItem*>(diamondButton), static_cast<engine::MenuItem*>(rainbowButton),
                                 static_cast<engine::MenuItem*>(bombButton), static_cast<engine::MenuItem*>(paintButton),
                                 static_cast<engine::MenuItem*>(pauseButton), static_cast<engine::MenuItem*>(stageButton),
                                 static_cast<engine::MenuItem*>(bestButton)}) {
    menu->addChild(item);
  }
  // With the menu at the origin, button positions are also scene coordinates. The count labels and
  // diamondLabel rely on this: they are children of the scene but take their places from the
  // buttons.
  menu->setAnchorPoint(engine::Vec2(0, 0));
  menu->setPosition(0, 0);
  addChild(menu, ZOrder::kHudMenu);

  // Target and score step down 70 each from the prop row. At a visible height of 1136 the props
  // sit at 986, the target at 916 and the score at 846.
  targetLabel = hudLabel("", "Arial", 40, engine::Vec2(w / 2, bombButton->getPositionY() - 70));
  addChild(targetLabel, ZOrder::kBackground);
  diamondLabel = hudLabel("", "Arial", 40, diamondButton->getPosition());
  addChild(diamondLabel, ZOrder::kHudLabels);
  scoreLabel = hudLabel("", "Arial", 60, engine::Vec2(280, targetLabel->getPositionY() - 70));
  addChild(scoreLabel, ZOrder::kHudLabels);
  tipBox = engine::Sprite::create("dialog_bg2.png");
  // Halfway between the score label and 640, the top edge of the board, then 20 lower: with the
  // score at 846 this gives 723.
  tipBox->setPosition(w / 2, (scoreLabel->getPositionY() + 640) / 2 - 20);
  tipBox->setVisible(false);
  addChild(tipBox, ZOrder::kTipBox);
  // "Arila" goes to the font lookup as it is; the lookup picks what renders it.
  tipLabel = hudLabel("", "Arila", 50, engine::Vec2(201.5f, 43));
  tipLabel->setTextColor(engine::Color4B{255, 0, 0, 255});
  // As a child of tipBox the text is placed in the box's own coordinates and is shown and hidden
  // with it. Clearing the string alone leaves the box on screen.
  tipBox->addChild(tipLabel, ZOrder::kTipText);

  touchListener = engine::EventListenerTouchOneByOne::create();
  touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
    return onTouchBegan(touch, event);
  };
  engine::EventDispatcher& dispatcher = engine::Director::getInstance().getEventDispatcher();
  // Fixed priority ties this listener to no node, whereas keyListener is registered against the
  // scene. Its callback captures this, so it must not outlive the scene.
  dispatcher.addEventListenerWithFixedPriority(touchListener.get(), 1);
  keyListener = engine::EventListenerKeyboard::create();
  keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
  dispatcher.addEventListenerWithSceneGraphPriority(keyListener, this);
}

// Refreshes the numbers when a stage begins; goToNextLeavel calls it after stage and targetScore
// have moved on, so that the new values are the ones shown.
void GameRunScene::setLabelInfo() {
  // The numbers print as "%ld", "%d" and "%lu" would print them.
  std::string target = "目标: ";
  // A mystery stage shows the bare prefix, since its pops add no score to measure against a
  // target.
  if (!isMysteryStage) target += std::to_string(targetScore);
  std::string stageText = std::to_string(stage);
  std::string best = std::to_string(highestScore);

  // The two atlases are made together on the first call, so testing one answers for both; later
  // calls only change their strings.
  if (!bestScoreAtlas) {
    engine::Size visible = engine::Director::getInstance().getVisibleSize();
    // The digit pictures start at '0', so '7' is drawn from the eighth cell, 280 pixels in at 40
    // per cell.
    stageAtlas = engine::LabelAtlas::create(stageText, "number3.png", 40, 50, '0');
    stageAtlas->setPosition(40, visible.height - 75);
    addChild(stageAtlas, ZOrder::kDigitAtlases);
    bestScoreAtlas = engine::LabelAtlas::create(best, "number2.png", 25, 31, '0');
    bestScoreAtlas->setPosition(visible.width / 2 - 30, visible.height - 92);
    addChild(bestScoreAtlas, ZOrder::kDigitAtlases);
  } else {
    stageAtlas->setString(stageText);
    bestScoreAtlas->setString(best);
  }
  targetLabel->setString(target);
  tipLabel->setString("");
  scoreLabel->setString(std::to_string(score));
  // The stamp's animation does not end by removing it, so it stays until taken down here or on a
  // retry. The pointer must be cleared too, because doWinAnimation removes whatever it still
  // points to.
  if (levelClearSprite) {
    levelClearSprite->removeFromParent();
    levelClearSprite = nullptr;
  }
}
