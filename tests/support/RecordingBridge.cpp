/*
 * Stands in for the host: the two C functions append to lists that tests read and clear, and a
 * null text is recorded as an empty string.
 */
#include "RecordingBridge.h"

#include "app/PlatformBridge.h"

namespace {
bool eventAnswer = true;
}

std::vector<std::string>& RecordingBridge::events() {
  // Created on first use, so an event sent during static initialisation also finds its list.
  static std::vector<std::string> recorded;
  return recorded;
}

std::vector<std::string>& RecordingBridge::toasts() {
  static std::vector<std::string> recorded;
  return recorded;
}

void RecordingBridge::setEventAnswer(bool answer) { eventAnswer = answer; }

void RecordingBridge::clear() {
  events().clear();
  toasts().clear();
  eventAnswer = true;
}

extern "C" bool umengEventTrack(char* eventName) {
  RecordingBridge::events().emplace_back(eventName ? eventName : "");
  return eventAnswer;
}

extern "C" void toastForGame(char* text) { RecordingBridge::toasts().emplace_back(text ? text : ""); }
