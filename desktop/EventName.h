#pragma once
// An analytics event's name as a host keeps and shows it: short printable
// ASCII, anything else (a newline above all, which would break the
// one-name-a-line log) as '?'.

#include <string>

namespace desktop {

inline std::string sanitisedEventName(const char* name) {
  std::string out;
  for (const char* p = name; p && *p && out.size() < 128; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    out.push_back(c >= 0x21 && c < 0x7f ? static_cast<char>(c) : '?');
  }
  return out;
}

}  // namespace desktop
