#pragma once
// How the main menu starts a game. The run scene sits above the menu (its
// dialogs are built on the menu's), so the menu cannot name it; the
// application installs its starter before it builds the first menu.

#include <string>
#include <vector>

namespace engine {
class Scene;
}

struct GameStarter {
  // A new engine scene holding a run scene set up for a new game (true) or
  // the saved one (false).
  engine::Scene* (*scene)(bool newGame) = nullptr;
  // The pictures of a stage's first moments, for the menu to have decoded
  // ahead while it rests.
  std::vector<std::string> (*firstPictures)() = nullptr;
  // Asks for the skeletons and effects of a stage's first moments (the
  // chest, the bursts) to be read ahead, likewise.
  void (*readFilesAhead)() = nullptr;
};

// The starter every menu built from now on uses. Without one a menu shows
// as ever, decodes nothing ahead, and its start buttons log and stay put.
void setGameStarter(const GameStarter& starter);
const GameStarter& gameStarter();
