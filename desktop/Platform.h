#pragma once
// The pieces of the desktop host that depend on what this build was made with.

#include <memory>
#include <string>

#include "desktop/Options.h"

namespace engine {
class Backend;
struct BackendConfig;
}

namespace desktop {

// The backend for the chosen mode, or nothing (and *error) when this build
// cannot offer it.
std::unique_ptr<engine::Backend> createBackend(const Options& options, std::string* error);

// The window's title and icon, and where in the data folder it keeps its
// size and place between runs.
void describeWindow(engine::BackendConfig* config, const std::string& dataDirectory);

}  // namespace desktop
