/*
 * Builds the main menu and answers its buttons. init lays out the background and buttons, opens
 * the sign-in dialog if one is due, listens for the back key and then lets the installed
 * GameStarter load ahead. Start and continue replace the whole scene through that starter, while
 * the other dialogs are added on top of the menu, which stays alive beneath them. The music state
 * belongs to AudioManager and the sign-in state to UserInfo; the menu only reads them to choose
 * what to show.
 */
#include "menu/GameLoginScene.h"

#include <cstdlib>

#include "app/PlatformBridge.h"
#include "audio/AudioManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/Menu.h"
#include "engine/node/Sprite.h"
#include "engine/time/Action.h"
#include "engine/time/Clock.h"
#include "menu/GameStarter.h"
#include "menu/HelpLayer.h"
#include "menu/MagicShopLayer.h"
#include "menu/SignIn.h"
#include "menu/SignInRules.h"
#include "menu/ZPLayer.h"
#include "profile/UserInfo.h"

namespace {

constexpr const char* kSoundOnImage = "button_sound_on.png";
constexpr const char* kSoundOffImage = "button_sound_off.png";
constexpr float kSpiderDelay = 1.0f;
constexpr float kSpiderOffsetX = 130;
constexpr float kSpiderRestAboveMiddle = 380;

engine::MenuItemImage* imageButton(const char* image, engine::MenuHandler handler) {
  return engine::MenuItemImage::create(image, image, std::move(handler));
}

// The new scene is built as the argument, so it is complete before replaceScene is called and
// while the menu still holds its prefetched pictures. Without a starter the menu simply stays
// usable.
void startGame(bool newGame) {
  const GameStarter& starter = gameStarter();
  if (!starter.scene) {
    engine::log(engine::LogLevel::Error, "menu", "no game starter installed: staying on the menu");
    return;
  }
  engine::Director::getInstance().replaceScene(starter.scene(newGame));
}

}  // namespace

engine::Scene* GameLoginScene::scene() {
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(GameLoginScene::create());
  return scene;
}

GameLoginScene* GameLoginScene::create() {
  auto* layer = new GameLoginScene();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  return engine::autoreleased(layer);
}

// The children go in the destructor's body, while members such as stagePictures still exist.
GameLoginScene::~GameLoginScene() { removeAllChildrenWithCleanup(true); }

bool GameLoginScene::init() {
  if (!Layer::init()) return false;
  umengEvent("main_enter");
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  auto* background = engine::Sprite::create("bg_menu.png");
  // Pins the picture's top middle to the top edge, so a picture taller than the screen loses its
  // lower part: 1280 high on a screen of 1136 hides the bottom 144.
  background->setAnchorPoint(engine::Vec2(0.5f, 1));
  background->setPosition(visible.width / 2, visible.height);
  addChild(background, kBackgroundZ);
  addButtons();
  checkDayTime();
  addTouchLeavel();
  const GameStarter& starter = gameStarter();
  // Each callback is optional and tested by itself. The returned handle has to be stored, since it
  // is what holds the pictures until the stage takes them over.
  if (starter.firstPictures) stagePictures = engine::TextureCache::shared().prefetch(starter.firstPictures());
  if (starter.readFilesAhead) starter.readFilesAhead();
  return true;
}

void GameLoginScene::addButtons() {
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  float w = visible.width, h = visible.height;

  auto* newGame = imageButton("button_start.png", MENU_HANDLER(GameLoginScene, newGameStart));
  // Two thirds of the height less 200: at a height of 1280 this button sits at about 653 and the
  // next one at 553.
  newGame->setPosition(w / 2, (h + h) / 3 - 200);
  auto* resume = imageButton("button_ctnu.png", MENU_HANDLER(GameLoginScene, continueGame));
  resume->setPosition(w / 2, (h + h) / 3 - 300);

  // The first call makes the audio manager, which starts the music.
  bool soundOn = AudioManager::ShareAudioManager()->isMusicOn();
  const char* soundImage = soundOn ? kSoundOnImage : kSoundOffImage;
  // A plain pointer without ownership; the item has to join the menu below to stay alive for
  // onAndOffSound.
  soundButton = imageButton(soundImage, MENU_HANDLER(GameLoginScene, onAndOffSound));
  soundButton->setPosition(w - 70, 270);
  auto* help = imageButton("button_help.png", MENU_HANDLER(GameLoginScene, getHelp));
  help->setPosition(w - 70, 350);

  // The bottom row hangs off where a rank button would sit in the corner;
  // the button itself is only measured, never shown.
  auto* rankAnchor = imageButton("rank.png", engine::MenuHandler{});
  engine::Size rankSize = rankAnchor->getContentSize();
  // Placed although it is never added, because the row's anchor is read back from it. With a
  // picture of 80 by 80 the anchor is (60, 40), and a wheel icon 90 wide then lands at x = 60 + 90
  // + 20 = 170.
  rankAnchor->setPosition(rankSize.width / 2 + 20, rankSize.height / 2);
  engine::Vec2 rowAnchor = rankAnchor->getPosition();

  auto* wheel = imageButton("zpIcon.png", MENU_HANDLER(GameLoginScene, getZP));
  wheel->setPosition(rowAnchor.x + wheel->getContentSize().width + 20, rowAnchor.y);
  auto* shop = imageButton("shopIcon.png", MENU_HANDLER(GameLoginScene, gotoMagicShop));
  shop->setPosition(wheel->getPositionX() + shop->getContentSize().width + 20, rowAnchor.y);
  // Last in the menu, so where it covers the wheel icon a tap opens help.
  auto* badge = imageButton("new.png", MENU_HANDLER(GameLoginScene, getHelp));
  badge->setPosition(wheel->getPositionX() + 30, rowAnchor.y + 60);

  auto* menu = engine::Menu::create();
  // The casts give the list a single element type; soundButton is a MenuItemSprite pointer and the
  // others are MenuItemImage pointers, so the type could not be deduced without them.
  for (engine::MenuItem* item : {static_cast<engine::MenuItem*>(newGame), static_cast<engine::MenuItem*>(resume),
                                 static_cast<engine::MenuItem*>(soundButton), static_cast<engine::MenuItem*>(help),
                                 static_cast<engine::MenuItem*>(wheel), static_cast<engine::MenuItem*>(shop),
                                 static_cast<engine::MenuItem*>(badge)}) {
    item->setScale(1.0f);
    menu->addChild(item);
  }
  menu->setAnchorPoint(engine::Vec2(0, 0));
  menu->setPosition(0, 0);
  addChild(menu, kButtonsZ);

  // Only scheduled here, so the spider is not yet among the children when init returns.
  scheduleOnce([this](float dt) { spiderMove(dt); }, kSpiderDelay, "spiderMove");
}

// The stored date is the day after the last claim, as SignIn::sureClick writes it: a claim on 31
// March stores 1 April. Nothing is written here; date and streak change when the player claims,
// not when the dialog opens.
void GameLoginScene::checkDayTime() {
  UserInfo* profile = UserInfo::sharedUserInfo();
  signin::CalendarDate today = signin::localDateAt(engine::wallTime(nullptr));
  signin::CalendarDate stored{profile->getYear(), profile->getMonth(), profile->getDay()};
  int streakDay = signin::dueStreakDay(today, stored, profile->getContinuation());
  // Zero means that no sign-in is due; other values go to the dialog as the streak day.
  if (streakDay == 0) return;
  addChild(SignIn::create(streakDay), kDialogZ);
}

void GameLoginScene::addTouchLeavel() {
  auto* listener = engine::EventListenerKeyboard::create();
  // Registered at the menu's place in the scene graph, so it goes when the
  // menu is cleaned up; a dialog above does not stop keys.
  listener->onKeyReleased = [](engine::KeyCode key, engine::Event*) {
    if (key != engine::KeyCode::Back) return;
    umengEvent("mobi_back");
    engine::Director::getInstance().end();
  };
  engine::Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
}

// Drops the spider from the top edge to 380 above the middle: at a visible height of 1280 it moves
// from 1280 to 1020, and the easing makes it bounce at the end.
void GameLoginScene::spiderMove(float) {
  engine::Size visible = engine::Director::getInstance().getVisibleSize();
  float x = visible.width / 2 + kSpiderOffsetX;
  auto* spider = engine::Sprite::create("spider.png");
  spider->setPosition(x, visible.height);
  addChild(spider);
  // lrand48 is never negative, so the remainder is 0 or 1 and the fall takes 2 or 3 seconds.
  float seconds = static_cast<float>(2 + lrand48() % 2);
  spider->runAction(engine::EaseBounceOut::create(
      engine::MoveTo::create(seconds, engine::Vec2(x, visible.height / 2 + kSpiderRestAboveMiddle))));
}

// Here and in continueGame the event is sent first, so it counts the press even when no starter is
// installed.
void GameLoginScene::newGameStart(engine::Ref*) {
  umengEvent("main_new");
  startGame(true);
}

void GameLoginScene::continueGame(engine::Ref*) {
  umengEvent("main_continue");
  startGame(false);
}

// Asks the audio manager for the state instead of keeping a flag of its own, so the picture is
// chosen from the same source as in addButtons. The picture names the state after the press.
void GameLoginScene::onAndOffSound(engine::Ref*) {
  AudioManager* audio = AudioManager::ShareAudioManager();
  if (audio->isMusicOn()) {
    soundButton->setNormalImage(engine::Sprite::create(kSoundOffImage));
    audio->setMusicOn(false);
  } else {
    soundButton->setNormalImage(engine::Sprite::create(kSoundOnImage));
    audio->setMusicOn(true);
  }
}

// Serves both the help button and the badge over the wheel icon. The dialog removes itself, so no
// pointer to it is kept.
void GameLoginScene::getHelp(engine::Ref*) { addChild(HelpLayer::create(), kDialogZ); }

void GameLoginScene::getZP(engine::Ref*) { addChild(ZPLayer::create(), kDialogZ); }

void GameLoginScene::gotoMagicShop(engine::Ref*) {
  umengEvent("magic_shop");
  addChild(MagicShopLayer::create(), kDialogZ);
}
