/*
 * Announces the game's analytics events and toasts to the page at once and, only when dumps are
 * expected, also queues them in one shared state for the dump section.
 */
#include "web/WebBridge.h"

#include <vector>

#include "desktop/Dump.h"
#include "desktop/EventName.h"
#include "desktop/Toast.h"

extern "C" {
void web_announce_event(const char* name);
void web_announce_toast(const char* text);
}

namespace web {
namespace {

struct BridgeState {
  std::vector<std::string> events;
  std::vector<std::string> toasts;
};

BridgeState& state() {
  static BridgeState instance;
  return instance;
}

// The swap leaves the list empty, so an entry appears in one dump and not again in the next.
template <class T>
std::vector<T> taken(std::vector<T>& list) {
  std::vector<T> out;
  out.swap(list);
  return out;
}

// Initialising this constant registers the section during static initialisation.
[[maybe_unused]] const bool registered = desktop::addDumpSection([](desktop::Json& dump) {
  dump["events"] = taken(state().events);
  dump["toasts"] = taken(state().toasts);
});

}  // namespace

void showHostToast(const std::string& text) {
  desktop::showToast(text);
  web_announce_toast(text.c_str());
}

}  // namespace web

extern "C" bool umengEventTrack(char* eventName) {
  std::string name = desktop::sanitisedEventName(eventName);
  if (desktop::dumpsExpected()) web::state().events.push_back(name);
  web_announce_event(name.c_str());
  return true;
}

extern "C" void toastForGame(char* text) {
  // Building a std::string from null is undefined, so null becomes an empty toast.
  std::string message = text ? text : "";
  if (desktop::dumpsExpected()) web::state().toasts.push_back(message);
  web::showHostToast(message);
}
