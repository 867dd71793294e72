#pragma once
// Collects the log lines written while it lives (warnings and errors only).

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace support {

class LogCapture {
 public:
  LogCapture() {
    engine::setLogSink([this](engine::LogLevel level, const std::string& tag, const std::string& message) {
      if (level >= engine::LogLevel::Warning) lines.push_back(tag + ": " + message);
    });
  }
  ~LogCapture() { engine::setLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines;
};

}  // namespace support
