#include "desktop/Toast.h"

namespace desktop {

// Drawn once the engine's text labels exist; until then the dump still
// reports every toast.
void showToast(const std::string&) {}

}  // namespace desktop
