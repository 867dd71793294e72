// A store that cannot be written is not a damaged store: the file is left
// exactly as it is, what can be read from it is played on in memory, and the
// store says once, clearly, that progress will not be saved and why.
//
// Each case runs in a child process, so that it can give up root (permission
// bits do not stop root) and make SQLite's file calls fail as a read-only or
// full disk would, without touching the rest of the test program.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/native/SqliteKeyValueStore.h"
#include "support/TestSupport.h"

namespace {

using engine::native::SqliteKeyValueStore;
using engine::native::StoreProblem;

// Serves as both user and group id for the child, and as the owner of the files it is given.
constexpr uid_t kNobody = 65534;

// Path → what lstat and the bytes say, for everything below a folder.
std::map<std::string, std::string> folderState(const std::string& folder) {
  // Modes, owners and contents are compared but times are not, so merely reading a file does not
  // count as a change.
  std::map<std::string, std::string> state;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string path = entry.path();
    // lstat describes a symbolic link itself. Following it would hide a link that had been
    // replaced by a copy of its target.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    std::string description = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " ";
    if (S_ISREG(info.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      description += std::string(std::istreambuf_iterator<char>(in), {});
    } else if (S_ISLNK(info.st_mode)) {
      description += std::filesystem::read_symlink(path).string();
    }
    state[std::filesystem::relative(entry.path(), folder)] = description;
  }
  return state;
}

void writeStore(const std::string& folder, const std::string& diamonds) {
  // The store is closed when this function returns, so a case can change permissions or add links
  // afterwards without an open connection in the way.
  SqliteKeyValueStore store(folder);
  store.setStringForKey("Diamond", diamonds);
}

int refuseWritingOpens(const char* path, int flags, int mode) {
  // O_RDONLY has no bit of its own to test, so the flags that write or create are checked instead.
  // Plain reads go through to the real open, which lets a saved store still be read.
  if (flags & (O_WRONLY | O_RDWR | O_CREAT)) {
    errno = EROFS;
    return -1;
  }
  return ::open(path, flags, mode);
}
// Fails as the system call would, with -1 and errno set, because SQLite reads errno to tell a full
// disk from other errors.
ssize_t writeToFullDisk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}
ssize_t positionedWriteToFullDisk(int, const void*, size_t, off_t) {
  errno = ENOSPC;
  return -1;
}

enum class Simulated { Nothing, ReadOnlyDisk, FullDisk };

void simulate(Simulated what) {
  // A null name finds the default VFS, the one a store opened without naming another uses. The
  // replaced calls hold for the whole process, so this may run only in the child.
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (what == Simulated::ReadOnlyDisk) {
    vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&refuseWritingOpens));
  } else if (what == Simulated::FullDisk) {
    // SQLite uses write or pwrite64 depending on how it was built, so both are replaced.
    vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&writeToFullDisk));
    vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&positionedWriteToFullDisk));
  }
}

struct Observed {
  std::string before;  // "Diamond" at start, "-" when missing
  std::string after;   // "Diamond" once set to "changed" in a transaction
  std::string problem;
  // Stays -1 when no child reported anything, as when the pipe could not be made.
  int kind = -1;
  int warnings = 0;
  std::string lastWarning;
};

// Opens a store on `folder` in a child process (as another user when
// `unprivileged`), sets a value and reports what it saw.
Observed observeInChild(const std::string& folder, bool unprivileged, Simulated simulated) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    // The groups must go before the user id, since after setuid the process no longer has the
    // right to change them. A failure exits with 3, which the parent reports, rather than running
    // the case as root. A process that is not root already obeys permissions and skips this.
    if (unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(3);
    }
    // Comes before the store is opened, so that opening it already meets the failing calls.
    simulate(simulated);
    Observed seen;
    // Installed before the store exists, because a problem found while opening is logged then and
    // must be counted.
    engine::setLogSink([&](engine::LogLevel level, const std::string&, const std::string& message) {
      if (level != engine::LogLevel::Warning) return;
      ++seen.warnings;
      seen.lastWarning = message;
    });
    SqliteKeyValueStore store(folder);
    seen.before = store.find("Diamond").value_or("-");
    // Once this is refused by the disk, reading the value back can only succeed from memory.
    store.transaction([&] { store.setStringForKey("Diamond", "changed"); });
    seen.after = store.find("Diamond").value_or("-");
    std::ostringstream report;
    // One value to a line, in the order the parent reads them back. The texts must hold no line
    // break, or the later values would shift.
    report << seen.before << '\n'
           << seen.after << '\n'
           << store.persistenceProblem() << '\n'
           << static_cast<int>(store.problemKind()) << '\n'
           << seen.warnings << '\n'
           << seen.lastWarning << '\n';
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes output buffers copied from the parent.
    std::string text = report.str();
    (void)!::write(pipeEnds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[4096];
  // Reading ends when the last write end is closed, which is why the parent closed its own first.
  // It also comes before waitpid, so a child with a long report cannot block on a full pipe.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed, status " << status;
  Observed seen;
  std::istringstream lines(text);
  std::string kind, warnings;
  std::getline(lines, seen.before);
  std::getline(lines, seen.after);
  std::getline(lines, seen.problem);
  std::getline(lines, kind);
  std::getline(lines, warnings);
  std::getline(lines, seen.lastWarning);
  // A child that died early leaves empty lines, on which stoi would throw. With -1 the comparisons
  // fail in the ordinary way instead.
  seen.kind = kind.empty() ? -1 : std::stoi(kind);
  seen.warnings = warnings.empty() ? -1 : std::stoi(warnings);
  return seen;
}

void giveTreeTo(const std::string& folder, uid_t user) {
  (void)!::lchown(folder.c_str(), user, user);
  // Links are given away themselves, not what they point to, which lchown ensures.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    (void)!::lchown(entry.path().c_str(), user, user);
  }
}

TEST(UnwritableStoreTest, TheFileIsLeftAsItIsAndWhatCanBeReadIsPlayedOnInMemory) {
  // Root can hand files to other users, so some arrangements depend on it. Without root the test's
  // own user plays the unprivileged one.
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(const std::string& folder)> arrange;
    bool unprivileged;  // run as a user the files' permissions apply to, who owns the folder
    Simulated simulated;
    const char* before;  // the saved value the run starts from, "-" for none
    StoreProblem kind;
    // The one permitted change to a folder, checked apart from the comparison of its contents.
    bool createsEmptyFile = false;  // a fresh folder gets an empty store.db, nothing else
    bool storeOfAnotherUser = false;
  };
  const Case cases[] = {
      {"a read-only store.db",
       [](const std::string& folder) {
         // The child owns this file and so may read it but not write it, and the run starts from
         // the saved value.
         writeStore(folder, "saved");
         ::chmod((folder + "/store.db").c_str(), 0400);
       },
       true, Simulated::Nothing, "saved", StoreProblem::ReadOnly},
      {"a store.db only its owner, another user, may read",
       [](const std::string& folder) { writeStore(folder, "saved"); },
       true, Simulated::Nothing, "-", StoreProblem::Unreadable, false, true},
      {"a read-only folder holding a writable store.db",
       [](const std::string& folder) {
         // The file itself could be written, but SQLite must create its journal beside it, and the
         // folder does not allow that.
         writeStore(folder, "saved");
         ::chmod(folder.c_str(), 0500);
       },
       true, Simulated::Nothing, "saved", StoreProblem::ReadOnly},
      {"a read-only folder with no store yet",
       [](const std::string& folder) { ::chmod(folder.c_str(), 0500); },
       true, Simulated::Nothing, "-", StoreProblem::ReadOnly},
      {"a stray folder named store.db-journal",
       [](const std::string& folder) {
         // SQLite looks for an unfinished journal under this name before it reads the database, so
         // even the intact saved value is out of reach.
         writeStore(folder, "saved");
         ::mkdir((folder + "/store.db-journal").c_str(), 0700);
       },
       false, Simulated::Nothing, "-", StoreProblem::Unreadable},
      {"a folder named store.db",
       [](const std::string& folder) { ::mkdir((folder + "/store.db").c_str(), 0700); },
       false, Simulated::Nothing, "-", StoreProblem::Unreadable},
      {"a database of another program",
       [](const std::string& folder) {
         // A valid database without the store's own table. It must be neither read as a store nor
         // given one.
         sqlite3* other = nullptr;
         sqlite3_open((folder + "/store.db").c_str(), &other);
         sqlite3_exec(other, "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)",
                      nullptr, nullptr, nullptr);
         sqlite3_close(other);
       },
       false, Simulated::Nothing, "-", StoreProblem::Unreadable},
      {"a read-only disk", [](const std::string& folder) { writeStore(folder, "saved"); }, false,
       Simulated::ReadOnlyDisk, "saved", StoreProblem::ReadOnly},
      {"a full disk under a saved store", [](const std::string& folder) { writeStore(folder, "saved"); }, false,
       Simulated::FullDisk, "saved", StoreProblem::DiskFull},
      {"a full disk under a fresh folder", [](const std::string&) {}, false, Simulated::FullDisk, "-",
       StoreProblem::DiskFull, true},
      {"store.db a symbolic link to a saved store",
       [](const std::string& folder) {
         std::filesystem::create_directory(folder + "/elsewhere");
         writeStore(folder + "/elsewhere", "saved");
         // The target is relative to the link's own folder. The store behind it is sound, yet the
         // run must start from nothing, and the target lies inside the compared folder, so a write
         // through the link would show.
         std::filesystem::create_symlink("elsewhere/store.db", folder + "/store.db");
       },
       false, Simulated::Nothing, "-", StoreProblem::SymbolicLink},
      {"store.db-journal a symbolic link",
       [](const std::string& folder) {
         writeStore(folder, "saved");
         // Writing a journal through the link would overwrite this file, and the later comparison
         // of contents would catch it.
         std::ofstream(folder + "/precious") << "a file the journal must not overwrite";
         std::filesystem::create_symlink("precious", folder + "/store.db-journal");
       },
       false, Simulated::Nothing, "-", StoreProblem::SymbolicLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.storeOfAnotherUser && !root) {
      std::cout << "left out without root (a file of another user cannot be made): " << c.what << "\n";
      continue;
    }
    support::TemporaryFolder scratch;
    // The store gets a folder of its own inside the scratch folder, so its owner and mode can
    // change while the scratch folder stays with the test's user.
    std::string folder = scratch.path() + "/data";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    c.arrange(folder);
    if (c.unprivileged && root) {
      ::chmod(scratch.path().c_str(), 0711);  // the other user may pass through to its folder
      giveTreeTo(folder, kNobody);
    }
    if (c.storeOfAnotherUser) {
      // Only store.db goes back to root. The folder still belongs to the child's user, so the
      // file's permissions alone stand in the way.
      ASSERT_EQ(::lchown((folder + "/store.db").c_str(), 0, 0), 0);
    }
    // Taken after all arranging and changes of owner, so a difference can come only from the
    // child's run.
    std::map<std::string, std::string> before = folderState(folder);

    Observed seen = observeInChild(folder, c.unprivileged, c.simulated);

    EXPECT_EQ(seen.before, c.before);
    EXPECT_EQ(seen.after, "changed") << "the run plays on in memory";
    EXPECT_EQ(seen.kind, static_cast<int>(c.kind)) << seen.problem;
    // rfind starting at 0 can match only at the beginning, so this checks the prefix.
    EXPECT_EQ(seen.problem.rfind("progress will not be saved: ", 0), 0u) << seen.problem;
    // The store meets the problem when opening and may meet it again when the value is set, but it
    // must warn only once.
    EXPECT_EQ(seen.warnings, 1) << seen.lastWarning;
    EXPECT_NE(seen.lastWarning.find(seen.problem), std::string::npos) << seen.lastWarning;
    ::chmod(folder.c_str(), 0700);
    // The folder's own mode, just reset, is not in the snapshot, which holds only what lies below
    // it.
    std::map<std::string, std::string> after = folderState(folder);
    if (c.createsEmptyFile) {
      EXPECT_EQ(after.count("store.db"), 1u);
      // file_size throws on a missing file, so the size is checked only once the file is known to
      // exist.
      if (after.count("store.db")) {
        EXPECT_EQ(std::filesystem::file_size(folder + "/store.db"), 0u);
      }
      // Taken out so that the comparison still demands that nothing else was added.
      after.erase("store.db");
    }
    EXPECT_EQ(after, before) << "the folder must be left exactly as it was";
  }
}

}  // namespace
