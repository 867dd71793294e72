#pragma once
// One game per profile at a time: an exclusive lock on "starfall.lock" in
// the data folder, held while the ProfileLock lives (the desktop host keeps it
// for the life of the process).
//
// - The lock is flock's, so it ends with the process however the process
//   ends: the file a killed game leaves behind never blocks the next one.
// - The file is created 0600 and never followed when it is a symbolic link;
//   it is not removed again, since removing it would let a waiting game and a
//   new one lock two different files.
// - A folder where the file cannot be made or locked (read-only, a lock the
//   file system does not offer) gives Unavailable: the host may play on, as
//   nothing there can be written anyway or no lock can be had.

#include <chrono>
#include <string>

namespace engine::native {

class ProfileLock {
 public:
  enum class State {
    Held,           // this process has the profile to itself
    HeldElsewhere,  // another process kept the lock all the while
    Unavailable,    // no lock could be taken; whyNot() says why
  };

  // Takes the lock on dataDirectory's lock file, waiting up to `patience`
  // for a process that holds it to let go (a game that is just closing).
  static ProfileLock take(const std::string& dataDirectory, std::chrono::milliseconds patience);

  ProfileLock(ProfileLock&& other) noexcept;
  ProfileLock& operator=(ProfileLock&& other) noexcept;
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  ~ProfileLock();  // lets go of the lock

  State state() const { return current; }
  const std::string& whyNot() const { return reason; }

  static constexpr const char* fileName = "starfall.lock";

 private:
  ProfileLock(int fd, State state, std::string reason);

  int fd = -1;
  State current = State::Unavailable;
  std::string reason;
};

}  // namespace engine::native
