#pragma once
// Reading a content file whole, with a cap on its size. Internal to the engine.
//
// A damaged or hostile file can be any size; parsers of text formats hold
// several times the text in memory, so loaders refuse a file past their
// format's cap, from the size the installed ResourceSource gives before a
// byte is read.

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// The text of a content file (named as FileUtils resolves names) when it is
// there and holds at most maxBytes; otherwise nothing, with *problem saying
// why (missing, too large, unreadable) for the caller's one log line. Logs
// nothing itself.
std::optional<std::string> readContentFile(const std::string& name, std::size_t maxBytes, std::string* problem);

}  // namespace engine
