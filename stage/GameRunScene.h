#pragma once
// The run scene: the board, the HUD and the stage cycle of one game.
//
// The board's rules live on plain data in board/ (board/Board.h); the steps
// here ask them and animate the answer: sprites, actions, sounds, labels.
//
// Index: creation and HUD (GameRunScene.cpp, Hud.cpp) · board fill
// (BoardFill.cpp) · group search (GroupSearch.cpp) · a tap and the removal
// (Removal.cpp) · falling and closing up (Falling.cpp) · props (Props.cpp) ·
// treasure chest (Chest.cpp) · idle hint (IdleHint.cpp) · stage intro
// (StageIntro.cpp) · end of turn and end of stage (EndOfTurn.cpp) · next
// stage, retry, saving and the level-clear stamp (StageFlow.cpp).
//
// The board:
// - boxGrid is indexed [row][column]; row 0 is the bottom, column 0 the left;
//   an empty cell is null. The star of cell (c, r) rests at (64c, 64r), its
//   bottom-left corner; the board covers x and y from 0 to 640.
// - boxGrid is the one record of what stands where; currentBoard() is its
//   colours, which the rules are asked about.
// - The scene owns the stars as its children (z-order 3); the grid only
//   points at them; destroyBoxes and promptBoxes retain theirs.
// - Every state change runs on the main thread, sequenced by timed actions and
//   scheduler callbacks keyed by the member's name ("doDeleteBoxes",
//   "moveBoxTwo", "setPrompt", "doPrompt", "saveGame"). touchEnabled is what
//   keeps a tap out of a removal, a fall or an intro.
//
// Times are seconds of game time, positions design units.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/Board.h"
#include "board/ColorBox.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"
#include "engine/input/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "profile/DiamondDisplay.h"

namespace engine {
class Label;
class TexturePrefetch;
class LabelAtlas;
class Sprite;
}  // namespace engine

class HoverOutline;

class GameRunScene : public engine::Layer, public DiamondDisplay {
 public:
  static constexpr int kBoardSize = board::kSize;
  static constexpr float kCellSize = 64;
  // Tag of every pause dialog on the scene.
  static constexpr int kPauseDialogTag = 1000;

  // --- creation and HUD ---
  // A new engine scene holding a new run scene, set up for a new game (true)
  // or the saved one (false), first stage already started.
  static engine::Scene* scene(bool newGame);
  // Auto-released; null if init fails.
  static GameRunScene* create();
  // The pictures of a stage's first moments (the board, the HUD, the bursts
  // and praise of the first taps), for a screen before it to have decoded
  // ahead; one left out is only decoded when first drawn, as any other.
  static std::vector<std::string> firstPictures();
  // Asks for the skeletons and effects of a stage's first moments (the
  // chest's, the bursts') to be read ahead, by this scene or one before it.
  static void readFilesAhead();
  // The treasure chest's skeleton.
  static constexpr const char* kChestSkeleton = "spine/ui_20.json";
  static constexpr const char* kChestAtlas = "spine/ui_20.atlas";
  ~GameRunScene() override;
  bool init() override;
  void createSceneItems();
  // Loads stage, score and target (new or saved) and starts the first stage.
  void setGameInfo(bool newGame);
  // Rewrites target, score, stage and best texts, empties the tip, takes the
  // level-clear stamp down.
  void setLabelInfo();
  // Shows the profile's diamond balance; the profile calls it on every change.
  void refreshDiamondLabel() override;
  void showStage(engine::Ref* sender);    // stage and best-score buttons: nothing
  void showDiamond(engine::Ref* sender);  // diamond counter button: nothing
  void pauseGame(engine::Ref* sender);  // opens a pause dialog
  void openPauseDialog();
  void onKeyReleased(engine::KeyCode key, engine::Event* event);

  // The colours of boxGrid, for the board's rules.
  board::Board currentBoard() const;

  // --- board fill ---
  void resetBoxArray();
  // Fills every cell of a new stage; reseeds the generator from the wall clock.
  void createBoxes();
  // Plants a connected cluster of n stars of one colour in empty cells
  // (board/Fill.h).
  void getPointsWithNumber(int n);
  // Makes a star for cell (c, r), above the screen in its column, z-order 3.
  ColorBox* placeNewBox(int column, int row, int colour);

  // --- group search ---
  // Adds the group of the star at (c, r) to destroyBoxes/destroyPoints and
  // groupSize, in the order board::groupAt gives it; nothing for an empty cell.
  void getdestroyBox(int column, int row);
  void addDestroyBox(ColorBox* box, board::Cell cell);
  // Moves every star left on the board into destroyBoxes, row by row from the
  // bottom; returns how many.
  int getLostBoxes();
  // Empties destroyBoxes and destroyPoints and sets groupSize to 0.
  void cleanData();

  // --- a tap and the removal ---
  // The board's touch listener (fixed priority 1, not swallowing). false (not
  // claimed) while taps are off.
  virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
  void deleteBoxes();
  void changeDestroyBoxes();
  void doPraiseAnimation(int index);
  // Pops the first star of destroyBoxes; unschedules itself when none is left.
  void doDeleteBoxes(float dt);
  // The particle burst of a popping star, centred on its cell, z-order 5.
  void addPopBurst(ColorBox* box);
  void changeScore(unsigned long points);

  // --- falling and closing up ---
  void moveBoxOne();
  void moveBoxTwo(float dt);

  // --- props ---
  // HUD buttons. Bomb and brush only arm (free); the price, one owned piece
  // or else diamonds, is paid when the armed prop is applied. The rainbow
  // acts and pays at once. Each sends its analytics event.
  void doBomb(engine::Ref* sender);
  void doPaint(engine::Ref* sender);
  void dorainBow(engine::Ref* sender);
  // The tap that applies an armed bomb or brush; true when one was armed and
  // the tap was used for it. The cell holds a star.
  bool applyArmedProp(int column, int row, engine::Vec2 touchPoint);
  // Collects the 3 x 3 block around (c, r), any colours, into destroyBoxes
  // and removes it like a group. Always true.
  bool getBombedBoxesWithPoint(int column, int row);
  void finishBom();  // pays for a dropped bomb
  // Gives the star of (c, r) another colour, 1 to 4; false for an empty cell.
  bool changeBoxColor(int column, int row);
  // Replaces every star by one of a colour drawn from the board's own
  // colours, so each colour keeps its count.
  void rainoverBoxes();
  void finishRainbow();  // pays for a rainbow
  // Store the current count in the profile and show it in its HUD label.
  void changeBow();
  void changePaint();
  void changeRainbow();
  // Adds delta (signed) to the stored diamond balance and shows it.
  void changeDiamond(int delta);

  // --- treasure chest ---
  // The chance of a chest after a removal of `stars` stars.
  void rollChest(int stars);
  // Shows the chest skeleton for 1.3 s (z-order 49) and opens it at once.
  void getChest();
  // Draws and grants the reward, announcing it in the tip line for 1.5 s.
  void openChest();

  // --- idle hint ---
  void doPrompt(float dt);
  void stopBoxesAnimation();
  // Before a removal, bomb or paint: ends a showing hint or cancels a pending one.
  void takeDownHint();

  // --- stage cycle ---
  void doNewsAnimationOne();
  void doNewsAnimationTwo();
  void createBouseMession();
  void startNewGame();
  // The end-of-turn check: arms the hint and enables taps, or ends the stage.
  void setPrompt(float dt);
  void showEndNewsOne(int leftStars, int bonus);
  void showEndNewsTwo();
  void addGuoguanLayer(bool normal);
  void goToNextLeavel();
  // Every stage is saved 0.1 s after it begins: the first of a new or a
  // continued game as well as each next one.
  void saveSoon();
  void saveGame(float dt);
  void gameOver();
  void doTmpLeavelAgian();
  void doWinAnimation();

  // --- state (names as the stage design fixes them) ---
  std::array<std::array<ColorBox*, kBoardSize>, kBoardSize> boxGrid{};
  engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;  // registered at fixed priority 1
  int groupSize = 0;  // stars of the group being removed, for its points and the chest
  engine::RefVector<ColorBox> destroyBoxes;
  engine::RefVector<ColorBox> promptBoxes;
  std::vector<board::Cell> destroyPoints;  // the cell of each destroyBoxes star
  bool touchEnabled = false;
  bool stageEnding = false;
  int columnCount = kBoardSize;
  bool isMysteryStage = false;
  bool promptShowing = false;
  bool bombArmed = false;
  bool paintArmed = false;
  bool targetReached = false;
  std::uint32_t score = 0;
  std::uint32_t stage = 1;
  std::uint32_t targetScore = 0;
  std::uint32_t highestScore = 0;
  int leftStarCount = 0;
  int bombCount = 0;
  int paintCount = 0;
  int rainbowCount = 0;
  engine::Label* stageNewsLabel = nullptr;
  engine::Label* targetNewsLabel = nullptr;
  engine::Label* targetLabel = nullptr;
  engine::Label* scoreLabel = nullptr;
  engine::Label* tipLabel = nullptr;
  engine::Label* diamondLabel = nullptr;
  engine::Label* bombCountLabel = nullptr;
  engine::Label* paintCountLabel = nullptr;
  engine::Label* rainbowCountLabel = nullptr;
  engine::Sprite* tipBox = nullptr;
  engine::Sprite* levelClearSprite = nullptr;
  engine::LabelAtlas* bestScoreAtlas = nullptr;
  engine::LabelAtlas* stageAtlas = nullptr;

 protected:
  GameRunScene() = default;

 private:
  // Outlines the group under a desktop mouse pointer while taps are taken,
  // and takes the outline down otherwise (board/HoverOutline.h).
  void refreshHoverOutline();

  engine::EventListenerKeyboard* keyListener = nullptr;
  HoverOutline* hoverOutline = nullptr;  // a child, made on the first hover
  std::shared_ptr<engine::TexturePrefetch> laterPictures;
  int hoverListener = 0;
};
