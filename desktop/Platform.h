#pragma once
// The pieces of the desktop host that depend on what this build was made with.

#include <memory>
#include <string>

#include "desktop/Options.h"

namespace engine {
class Backend;
}

namespace desktop {

// The backend for the chosen mode, or nothing (and *error) when this build
// cannot offer it.
std::unique_ptr<engine::Backend> createBackend(const Options& options, std::string* error);

}  // namespace desktop
