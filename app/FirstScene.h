#pragma once
// The scene the game opens on: the main menu, with the run scene installed as
// what it starts (for this menu and every later one).

namespace engine {
class Scene;
}

engine::Scene* createFirstScene();
