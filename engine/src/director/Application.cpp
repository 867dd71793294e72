/*
 * Keeps a static pointer to the most recently constructed application, which a destructor clears
 * only if it still points at that object.
 */
#include "engine/director/Application.h"

namespace engine {

Application* Application::instance = nullptr;

Application::Application() { instance = this; }

Application::~Application() {
  if (instance == this) instance = nullptr;
}

}  // namespace engine
