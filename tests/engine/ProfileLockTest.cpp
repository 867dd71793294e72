// The lock file that keeps a second game off a profile: private, never
// followed, and refused to a second holder while the first keeps it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/native/ProfileLock.h"
#include "support/TestSupport.h"

namespace {

using engine::native::ProfileLock;

// Each test takes the lock in a fresh temporary folder and judges it by its state and, on failure,
// its reason. A lock lasts as long as the object that take returned, so scopes decide who holds
// it.
TEST(ProfileLockTest, OneHolderAtATimeInAPrivateFile) {
  support::TemporaryFolder folder;
  std::string path = folder.path() + "/" + ProfileLock::fileName;
  {
    ProfileLock first = ProfileLock::take(folder.path(), std::chrono::milliseconds(0));
    ASSERT_EQ(first.state(), ProfileLock::State::Held) << first.whyNot();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; what is left must be reading and writing for the owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A wait of zero makes the second take give up at once, while first is still in scope.
    EXPECT_EQ(ProfileLock::take(folder.path(), std::chrono::milliseconds(0)).state(),
              ProfileLock::State::HeldElsewhere);
  }
  EXPECT_EQ(ProfileLock::take(folder.path(), std::chrono::milliseconds(0)).state(), ProfileLock::State::Held)
      << "let go with its holder";
}

TEST(ProfileLockTest, ALinkInPlaceOfTheFileIsNotFollowed) {
  support::TemporaryFolder folder;
  std::string target = folder.path() + "/target";
  std::ofstream(target) << "kept";
  std::filesystem::create_symlink(target, folder.path() + "/" + ProfileLock::fileName);
  ProfileLock lock = ProfileLock::take(folder.path(), std::chrono::milliseconds(0));
  EXPECT_EQ(lock.state(), ProfileLock::State::Unavailable);
  EXPECT_NE(lock.whyNot().find("symbolic link"), std::string::npos) << lock.whyNot();
  // Still the four bytes of "kept": the target was neither emptied nor written to.
  EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

}  // namespace
