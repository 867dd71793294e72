#pragma once
// The scene the game opens on, and the one a player who leaves a game returns to.

namespace engine {
class Scene;
}

engine::Scene* createFirstScene();
