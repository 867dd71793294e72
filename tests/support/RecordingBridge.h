#pragma once
// The host bridge for tests: umengEventTrack and toastForGame record what the
// game sent instead of calling a host. It is the only definition of the two
// functions in the test programs.

#include <string>
#include <vector>

class RecordingBridge {
 public:
  // Event names and toast texts since the last clear(), oldest first.
  static std::vector<std::string>& events();
  static std::vector<std::string>& toasts();
  // What umengEventTrack answers (default true, a host that took the event).
  static void setEventAnswer(bool answer);
  // Forgets everything and answers true again.
  static void clear();
};
