#pragma once
// The scene the game opens on, and the one a player who leaves a game returns
// to: the main menu, with the run scene installed as what it starts.

namespace engine {
class Scene;
}

engine::Scene* createFirstScene();
