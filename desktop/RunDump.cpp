// The dump's view of a game in progress: "run", or null when the running
// scene is not a game. The board is 10 rows from the bottom, each 10 colour
// codes from the left, 0 for an empty cell.

#include "desktop/Dump.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/text/Label.h"
#include "engine/text/LabelAtlas.h"
#include "stage/GameRunScene.h"

namespace desktop {
namespace {

// The game is looked for among the running scene's direct children, not deeper; null means another
// scene is up or none is.
GameRunScene* runningGame() {
  engine::Scene* scene = engine::Director::getInstance().getRunningScene();
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* game = dynamic_cast<GameRunScene*>(child)) return game;
  }
  return nullptr;
}

// A template because it serves both Label and LabelAtlas members; all it needs is getString. A
// label not created yet is reported as null, which keeps it apart from one showing empty text.
template <class L>
Json textOf(const L* label) {
  if (!label) return nullptr;
  return label->getString();
}

Json boardOf(const GameRunScene& game) {
  Json rows = Json::array();
  for (const auto& row : game.boxGrid) {
    Json codes = Json::array();
    // An empty cell is a null pointer in the grid, so it must be tested before its colour is asked
    // for.
    for (const ColorBox* box : row) codes.push_back(box ? box->getColor() : 0);
    rows.push_back(codes);
  }
  return rows;
}

Json runOf(const GameRunScene& game) {
  Json run = Json::object();
  run["stage"] = game.stage;
  run["score"] = game.score;
  run["targetScore"] = game.targetScore;
  run["highestScore"] = game.highestScore;
  run["isMysteryStage"] = game.isMysteryStage;
  run["touchEnabled"] = game.touchEnabled;
  run["stageEnding"] = game.stageEnding;
  run["targetReached"] = game.targetReached;
  run["columnCount"] = game.columnCount;
  run["groupSize"] = game.groupSize;
  run["bombCount"] = game.bombCount;
  run["paintCount"] = game.paintCount;
  run["rainbowCount"] = game.rainbowCount;
  run["bombArmed"] = game.bombArmed;
  run["paintArmed"] = game.paintArmed;
  run["promptShowing"] = game.promptShowing;
  run["board"] = boardOf(game);
  run["labels"] = Json{{"target", textOf(game.targetLabel)},   {"score", textOf(game.scoreLabel)},
                       {"tip", textOf(game.tipLabel)},         {"diamond", textOf(game.diamondLabel)},
                       {"stage", textOf(game.stageAtlas)},     {"best", textOf(game.bestScoreAtlas)}};
  // A tip box that does not exist reads as false, the same as a hidden one.
  run["tipBoxVisible"] = game.tipBox && game.tipBox->isVisible();
  // Here the pointer alone decides: the sprite's own visibility is not asked.
  run["levelClearShown"] = game.levelClearSprite != nullptr;
  return run;
}

[[maybe_unused]] const bool runRegistered = addDumpSection([](Json& dump) {
  // Looked up afresh for each dump, since the running scene may have changed since the last one
  // and no pointer to a game is kept.
  GameRunScene* game = runningGame();
  // Json(nullptr) gives both arms of the conditional the same type.
  dump["run"] = game ? runOf(*game) : Json(nullptr);
});

}  // namespace
}  // namespace desktop
