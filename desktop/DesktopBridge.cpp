#include "desktop/DesktopBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/Dump.h"
#include "desktop/EventName.h"
#include "desktop/Toast.h"
#include "engine/base/Log.h"

namespace desktop {
namespace {

struct BridgeState {
  std::string eventLogPath;
  bool eventLogRefused = false;  // warned once, not at every event
  std::vector<std::string> events;
  std::vector<std::string> toasts;
};

BridgeState& state() {
  static BridgeState instance;
  return instance;
}

void appendLine(const std::string& path, const std::string& line) {
  if (path.empty()) return;
  // Never followed: a link would have the game append to whatever it names.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (!state().eventLogRefused) {
      state().eventLogRefused = true;
      engine::log(engine::LogLevel::Warning, "events", "cannot append to %s: %s", path.c_str(),
                  errno == ELOOP ? "it is a symbolic link, which is not followed" : std::strerror(errno));
    }
    return;
  }
  std::string text = line + "\n";
  // One write of a short line is atomic with O_APPEND, so a kill never leaves half a name.
  if (::write(fd, text.data(), text.size()) < 0) {
    engine::log(engine::LogLevel::Warning, "events", "cannot write %s: %s", path.c_str(), std::strerror(errno));
  }
  ::close(fd);
}

// Kept for the next dump only while one may come.
void keepForDump(std::vector<std::string>& held, std::string item) {
  if (dumpsExpected()) {
    held.push_back(std::move(item));
  } else if (!held.empty()) {
    std::vector<std::string>().swap(held);
  }
}

[[maybe_unused]] const bool registered = addDumpSection([](Json& dump) {
  dump["events"] = takeEvents();
  dump["toasts"] = takeToasts();
});

}  // namespace

void setEventLogFolder(const std::string& folder) { state().eventLogPath = folder.empty() ? "" : folder + "/events.log"; }

std::vector<std::string> takeEvents() {
  std::vector<std::string> out;
  out.swap(state().events);
  return out;
}

std::vector<std::string> takeToasts() {
  std::vector<std::string> out;
  out.swap(state().toasts);
  return out;
}

}  // namespace desktop

extern "C" bool umengEventTrack(char* eventName) {
  std::string name = desktop::sanitisedEventName(eventName);
  desktop::keepForDump(desktop::state().events, name);
  desktop::appendLine(desktop::state().eventLogPath, name);
  return true;
}

extern "C" void toastForGame(char* text) {
  std::string message = text ? text : "";
  desktop::keepForDump(desktop::state().toasts, message);
  desktop::showToast(message);
}
