#pragma once
// The platform log: one line per call, "LEVEL/tag: message", to standard error
// on the desktop. Tests can capture lines with setLogSink.

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// printf-style; the line gets no trailing newline from the caller. Lines below
// Info are dropped unless STARFALL_LOG=debug is in the environment.
void log(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Replaces where lines go (nullptr restores standard error). The sink gets the
// level, the tag and the formatted message.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& message)>;
void setLogSink(LogSink sink);

}  // namespace engine
