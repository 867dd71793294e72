/*
 * Turns a window's corner and size into a few lines of key=value text and back, and moves that
 * text to and from disk. Loading reads a small file whole and hands it to the parser, which gives
 * either a complete placement within the limits or nothing. Saving formats the text, writes and
 * syncs a temporary file, then renames it into place. The functions share no state, and the
 * descriptors they open are closed before they return.
 */
#include "engine/sdl/WindowPlacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace engine::sdl {
namespace {

// Far more than four short lines: a larger file is not ours.
constexpr std::size_t kLargestFile = 4096;

bool readNumber(std::string_view text, int* value) {
  if (text.empty()) return false;
  // from_chars skips no spaces, accepts no plus sign and reports overflow. The end check also
  // refuses a number with a tail, such as "640px".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<WindowPlacement> parseWindowPlacement(std::string_view text) {
  WindowPlacement placement;
  int* fields[] = {&placement.x, &placement.y, &placement.width, &placement.height};
  const char* names[] = {"x", "y", "width", "height"};
  bool seen[4] = {};
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // The last line may lack a newline: find then gives npos, so the rest of the text is consumed
    // and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view key = trimmed(line.substr(0, equals)), value = trimmed(line.substr(equals + 1));
    int which = -1;
    for (int i = 0; i < 4; ++i) {
      if (key == names[i]) which = i;
    }
    // A key of another (later) version is passed over; a bad value is damage.
    if (which < 0) continue;
    // A repeated key is refused, so "x=1" followed by "x=2" gives nothing instead of letting one
    // of them win.
    if (seen[which] || !readNumber(value, fields[which])) return std::nullopt;
    seen[which] = true;
  }
  for (bool was : seen) {
    if (!was) return std::nullopt;
  }
  auto inRange = [](int v, int low, int high) { return v >= low && v <= high; };
  if (!inRange(placement.width, 1, kLargestWindowSide) || !inRange(placement.height, 1, kLargestWindowSide) ||
      !inRange(placement.x, -kFarthestWindowCorner, kFarthestWindowCorner) ||
      !inRange(placement.y, -kFarthestWindowCorner, kFarthestWindowCorner)) {
    return std::nullopt;
  }
  return placement;
}

// Ranges are not checked here: a width of 0 is written as it stands, but the parser will refuse it
// later.
std::string formatWindowPlacement(const WindowPlacement& placement) {
  return "# the game's window when it last closed\nx=" + std::to_string(placement.x) +
         "\ny=" + std::to_string(placement.y) + "\nwidth=" + std::to_string(placement.width) +
         "\nheight=" + std::to_string(placement.height) + "\n";
}

std::optional<WindowPlacement> loadWindowPlacement(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; the type is then checked on
  // the descriptor, so it describes the very file that was opened.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::string text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kLargestFile) {
    // The spare byte reveals a file that grew after fstat: a total of 4097 exceeds the limit, and
    // text stays empty.
    char buffer[kLargestFile + 1];
    std::size_t total = 0;
    for (;;) {
      ssize_t count = ::read(fd, buffer + total, sizeof buffer - total);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      total += static_cast<std::size_t>(count);
      if (total == sizeof buffer) break;
    }
    if (total <= kLargestFile) text.assign(buffer, total);
  }
  ::close(fd);
  if (text.empty()) return std::nullopt;
  return parseWindowPlacement(text);
}

bool saveWindowPlacement(const std::string& path, const WindowPlacement& placement, std::string* whyNot) {
  // Being in the same directory keeps the rename within one file system, and the process id keeps
  // two running games off each other's temporary file.
  std::string temporary = path + ".new-" + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left by a game of this process id that was killed mid-write.
    ::unlink(temporary.c_str());
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    if (whyNot) *whyNot = std::strerror(errno);
    return false;
  }
  std::string text = formatWindowPlacement(placement);
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t count = ::write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    written += static_cast<std::size_t>(count);
  }
  int error = written == text.size() ? 0 : (errno ? errno : EIO);
  // The data must reach the disk before the rename, or a power cut could leave the final name on
  // an incomplete file. The first error is the one kept, since later calls may change errno.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    if (whyNot) *whyNot = std::strerror(error);
    return false;
  }
  return true;
}

}  // namespace engine::sdl
