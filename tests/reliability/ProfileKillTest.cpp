// The process may die at any moment, also in the middle of writing the
// profile. After every kill the store must open as it is and hold, for each
// value, either the one before or the one after the interrupted write.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "profile/MyStringTransform.h"
#include "profile/UserInfo.h"
#include "support/ScratchDataDirectory.h"

namespace {

// Read without the profile's getters, which would store defaults.
long storedValue(const char* entry) {
  auto stored = engine::KeyValueStore::shared().find(MyStringTransform::storedKeyFor(entry));
  if (!stored || stored->empty()) return 0;
  return static_cast<unsigned>(MyStringTransform::decodeStoredValue(*stored));
}

// The child writes step k, k + 1, ... into four entries, always in the same
// order, until it is killed. It starts by writing again the step the last
// child was killed in, so the entries always hold one step or the one before.
[[noreturn]] void writeForever() {
  engine::KeyValueStore::shared().reopen();
  UserInfo* profile = UserInfo::sharedUserInfo();
  for (unsigned step = static_cast<unsigned>(std::max(1L, storedValue("Diamond")));; ++step) {
    profile->changeDiamond(static_cast<int>(step));
    profile->changeBomb(static_cast<int>(step));
    profile->changeScore(step);
    profile->changeLeavel(step);
  }
}

void sleepMicros(long micros) {
  timespec pause{micros / 1000000, (micros % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

TEST(ProfileKillTest, EveryValueIsTheOneBeforeOrAfterTheWriteAKillInterrupted) {
  ScratchDataDirectory data;
  std::mt19937 random(20261223);
  std::uniform_int_distribution<long> delay(2000, 40000);
  int killsDuringWrites = 0;
  long highestStep = 0;

  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    engine::KeyValueStore::shared().close();  // the child opens its own connection
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) writeForever();
    sleepMicros(delay(random));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    engine::KeyValueStore::shared().reopen();
    long diamond = storedValue("Diamond"), bomb = storedValue("BombNumber");
    long score = storedValue("Score"), stage = storedValue("Leavel");
    // Written in this order, one at a time: a prefix of the entries holds the
    // new step and the rest the step before.
    EXPECT_GE(diamond, bomb);
    EXPECT_GE(bomb, score);
    EXPECT_GE(score, stage);
    EXPECT_LE(diamond - stage, 1);
    if (diamond > 0) ++killsDuringWrites;
    highestStep = std::max(highestStep, diamond);
  }
  for (const std::string& name : data.fileNames()) {
    EXPECT_EQ(name.find("damaged"), std::string::npos) << "a kill left a damaged store: " << name;
  }
  // Most kills must land while the child is writing, or the test shows nothing.
  EXPECT_GE(killsDuringWrites, 80);
  RecordProperty("killsDuringWrites", killsDuringWrites);
  RecordProperty("highestStep", static_cast<int>(highestStep));
}

}  // namespace
