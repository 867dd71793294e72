/*
 * Formats a printf-style message into a fixed buffer and hands it to the installed sink, or, when
 * no sink is set, writes it to stderr. The level threshold is applied only on the stderr path, so
 * a sink receives messages of every level and has to filter them itself.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

LogSink& sink() {
  static LogSink instance;
  return instance;
}

LogLevel initialLevel() {
  const char* env = std::getenv("STARFALL_LOG");
  if (env && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
  return LogLevel::Info;
}

LogLevel minimumLevel() {
  // Worked out once, on the first message logged without a sink; a later change to the environment
  // variable has no effect.
  static const LogLevel level = initialLevel();
  return level;
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warning: return "W";
    case LogLevel::Error: return "E";
  }
  return "?";
}

}  // namespace

void log(LogLevel level, const char* tag, const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (sink()) {
    sink()(level, tag ? tag : "", buffer);
    return;
  }
  if (level < minimumLevel()) return;
  std::fprintf(stderr, "%s/%s: %s\n", levelName(level), tag ? tag : "", buffer);
}

void setLogSink(LogSink newSink) { sink() = std::move(newSink); }

}  // namespace engine
