/*
 * Takes an exclusive flock on a file in the data directory, so that one holder at a time can claim
 * it. take() opens the file, checks it and polls for the lock. The returned object owns the
 * descriptor, and closing that releases the lock.
 */
#include "engine/native/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

namespace engine::native {
namespace {

constexpr auto retryInterval = std::chrono::milliseconds(50);

}  // namespace

ProfileLock::ProfileLock(int fd, State state, std::string reason) : fd(fd), current(state), reason(std::move(reason)) {}

// The source is left with -1, so its destructor closes nothing and the lock keeps a single owner.
ProfileLock::ProfileLock(ProfileLock&& other) noexcept
    : fd(std::exchange(other.fd, -1)), current(other.current), reason(std::move(other.reason)) {}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept {
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    fd = std::exchange(other.fd, -1);
    current = other.current;
    reason = std::move(other.reason);
  }
  return *this;
}

ProfileLock::~ProfileLock() {
  if (fd >= 0) ::close(fd);
}

ProfileLock ProfileLock::take(const std::string& dataDirectory, std::chrono::milliseconds patience) {
  std::string path = dataDirectory + "/" + fileName;
  // O_CLOEXEC keeps the descriptor out of programs started later, which would otherwise hold the
  // lock open after this object closes it.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // flock needs no write access: a lock file already in a read-only folder still serves.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) {
    if (errno == ELOOP) return {-1, State::Unavailable, path + " is a symbolic link, which is not followed"};
    return {-1, State::Unavailable, "cannot open " + path + ": " + std::strerror(errno)};
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return {-1, State::Unavailable, path + " is not a file"};
  }
  auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {fd, State::Held, ""};
    if (errno != EWOULDBLOCK && errno != EINTR) {
      std::string why = "cannot lock " + path + ": " + std::strerror(errno);
      ::close(fd);
      return {-1, State::Unavailable, why};
    }
    // Tested after a try, so zero patience still makes one attempt; a 120 ms patience tries at
    // about 0, 50, 100 and 150 ms.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return {-1, State::HeldElsewhere, ""};
    }
    std::this_thread::sleep_for(retryInterval);
  }
}

}  // namespace engine::native
