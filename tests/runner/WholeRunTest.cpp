// Whole games replayed: recorded scripts (runs/, made with
// tools/record-run.py) of many stages with props, chests, mystery stages,
// losses and continues. The same script at the same clock must give the same
// dumps, byte for byte, every time it runs: every draw, timing and text of
// the game follows from the clock and the taps, nothing from the machine.

#include <gtest/gtest.h>

#include <set>

#include "RunnerSession.h"

namespace runner_test {
namespace {

// What a run passed through, read off its dumps.
std::set<std::string> sightsOf(const std::vector<Json>& dumps) {
  std::set<std::string> seen;
  const std::set<std::string> chestTips = {"1颗星钻!", "2颗星钻!", "3颗星钻!", "500分!", "魔法刷子!", "天旋地转!", "魔法炸弹!"};
  bool lossOpen = false;
  int diamonds = 0;
  for (const Json& dump : dumps) {
    for (const Json& event : dump["events"]) seen.insert("event " + event.get<std::string>());
    const Json& run = dump["run"];
    bool lossShown = false;
    for (const Json& dialog : dump["dialogs"]) lossShown = lossShown || dialog == "BackLayer";
    // Paid for: the dialog went and the price with it (a game left instead
    // may still show the run scene while the menu fades in).
    int nowDiamonds = dump["store"]["Diamond"].is_number() ? dump["store"]["Diamond"].get<int>() : 0;
    if (lossOpen && !lossShown && dump["scene"] == "GameRunScene" && nowDiamonds == diamonds - 15) {
      seen.insert("a lost stage played again");
    }
    lossOpen = lossShown;
    diamonds = nowDiamonds;
    if (run.is_null()) continue;
    if (run["isMysteryStage"] == true) seen.insert("a mystery stage");
    if (chestTips.count(run["labels"]["tip"].get<std::string>())) seen.insert("a chest");
    if (run["stage"].get<int>() >= 10) seen.insert("stage 10");
  }
  return seen;
}

TEST(WholeRunTest, TheSameScriptAtTheSameClockGivesTheSameDumpsEveryRun) {
  struct Case {
    const char* name;
    std::set<std::string> sights;  // what the run must still pass through to prove anything
  };
  const Case cases[] = {
      {"fourteen-stages", {"stage 10", "a mystery stage", "a chest", "event game_bomb", "event game_fresh"}},
      {"small-groups-first", {"a mystery stage", "a chest", "event game_color"}},
      {"loss-and-continue", {"event game_fail", "event main_continue", "a chest"}},
      {"paid-continue", {"event game_fail", "a lost stage played again", "event main_continue", "stage 10"}},
      {"background-trips", {"a mystery stage", "a chest", "event game_bomb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedRun recorded = recordedRun(c.name);
    ASSERT_NE(recorded.clock, 0) << "no recording with a clock";
    RunnerSession first, second;
    RunResult a = first.run(recorded.script, recorded.clock);
    RunResult b = second.run(recorded.script, recorded.clock);
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    ASSERT_EQ(b.exitCode, 0) << b.errors;
    ASSERT_GT(a.dumps.size(), 100u);
    ASSERT_EQ(a.dumps.size(), b.dumps.size());
    for (std::size_t i = 0; i < a.dumps.size(); ++i) {
      ASSERT_EQ(a.dumps[i].dump(), b.dumps[i].dump()) << "dump " << i + 1 << " of " << a.dumps.size();
    }
    std::set<std::string> seen = sightsOf(a.dumps);
    for (const std::string& sight : c.sights) EXPECT_TRUE(seen.count(sight)) << "never showed " << sight;
  }
}

}  // namespace
}  // namespace runner_test
