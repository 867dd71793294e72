#pragma once
// The platform services of a native (desktop or phone) host, installed in one
// call: the SQLite store in the given data folder and fontconfig's fonts.
// Content files are read from the file system, the engine's default.

#include <string>

namespace engine::native {

void installNativePlatform(const std::string& dataDirectory);

}  // namespace engine::native
