#pragma once
// The scene the game opens on.

namespace engine {
class Scene;
}

engine::Scene* createFirstScene();
