// Timed callbacks and actions on the virtual clock: when things happen, to
// within one frame, and that chains do not drift.

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cmath>
#include <functional>
#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

#include "engine/Engine.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

class TimingTest : public support::EngineTest {
 protected:
  Node* addNode() {
    Node* node = Node::create();
    scene()->addChild(node);
    return node;
  }
};

TEST_F(TimingTest, RepeatingCallbackFiresTheNthTimeAtNTimesTheIntervalWithinOneFrame) {
  Node* node = addNode();
  std::vector<double> firedAt;
  node->schedule([&](float) { firedAt.push_back(now()); }, 0.06f, "tick");
  advance(3.0);
  ASSERT_GE(firedAt.size(), 49u);
  for (std::size_t i = 0; i < firedAt.size(); ++i) {
    double due = 0.06 * static_cast<double>(i + 1);
    SCOPED_TRACE(i);
    EXPECT_GE(firedAt[i] + 1e-6, due);
    EXPECT_LT(firedAt[i], due + support::kFrame + 1e-6);
  }
}

TEST_F(TimingTest, OneShotCallbackFiresOnceAfterItsDelay) {
  struct Case {
    float delay;
    int framesBeforeDue;  // frames in which it must not have fired yet
  };
  for (Case c : {Case{0.8f, 47}, Case{0.05f, 2}, Case{10.0f, 599}}) {
    SCOPED_TRACE(c.delay);
    Node* node = addNode();
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, c.delay, "once");
    step(c.framesBeforeDue);
    EXPECT_EQ(calls, 0);
    step(2);
    EXPECT_EQ(calls, 1);
    step(120);
    EXPECT_EQ(calls, 1);
    node->removeFromParent();
  }
}

// A stalled frame (a debugger stop, a slow disk) fires every call it missed,
// up to four; past that the backlog is dropped and the next call comes one
// interval after the stall, not a burst of them. Below the limit missed time
// is carried over, so the next call keeps its place in the rhythm.
TEST_F(TimingTest, AStalledFrameCatchesUpAtMostFourCallsAndThenKeepsTheInterval) {
  struct Case {
    double stall;       // length of the one long frame, seconds
    int callsInStall;   // calls of the 0.1 s timer during that frame
    double nextCallAt;  // when the call after them is due
  };
  const Case cases[] = {
      {0.05, 0, 0.1},   // nothing missed yet
      {0.25, 2, 0.3},   // two missed, both made up
      {0.35, 3, 0.4},
      {0.45, 4, 0.5},   // the fourth still made up
      {0.55, 4, 0.65},  // a fifth was due: the backlog goes
      {1.0, 4, 1.1},
      {30.0, 4, 30.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stall);
    Node* node = addNode();
    std::vector<double> calls;
    std::vector<float> arguments;
    node->schedule(
        [&](float dt) {
          calls.push_back(now());
          arguments.push_back(dt);
        },
        0.1f, "tick");
    const double start = now();
    Director::getInstance().mainLoop(static_cast<float>(c.stall));
    EXPECT_EQ(static_cast<int>(calls.size()), c.callsInStall);
    // Each catch-up call is handed the interval, not the long frame.
    for (float dt : arguments) EXPECT_FLOAT_EQ(dt, 0.1f);
    calls.clear();
    advance(c.nextCallAt - c.stall + 0.05);
    ASSERT_FALSE(calls.empty());
    EXPECT_GE(calls.front() - start + 1e-6, c.nextCallAt);
    EXPECT_LT(calls.front() - start, c.nextCallAt + support::kFrame + 1e-6);
    EXPECT_EQ(calls.size(), 1u);
    node->removeFromParent();
  }
}

TEST_F(TimingTest, CallbackCanUnscheduleItselfAndScheduleAnother) {
  Node* node = addNode();
  int ticks = 0;
  bool followed = false;
  node->schedule(
      [&](float) {
        if (++ticks == 3) {
          node->unschedule("tick");
          node->scheduleOnce([&](float) { followed = true; }, 0.1f, "after");
        }
      },
      0.06f, "tick");
  advance(1.0);
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(followed);
  EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(TimingTest, SequenceOfMovesWaitsAndCallsLandsWithoutDrift) {
  // The shape of the stage intro: move, call, wait, move, hide - 1.1 s in all.
  Node* node = addNode();
  double calledAt = -1, endedAt = -1;
  node->runAction(Sequence::create(MoveTo::create(0.2f, Vec2(320, 480)),
                                   CallFunc::create([&] { calledAt = now(); }), DelayTime::create(0.7f),
                                   MoveTo::create(0.2f, Vec2(-100, 480)), Hide::create(),
                                   CallFunc::create([&] { endedAt = now(); })));
  advance(0.1);
  EXPECT_GT(node->getPositionX(), 0);
  EXPECT_LT(node->getPositionX(), 320);
  advance(1.2);
  EXPECT_NEAR(calledAt, 0.2, support::kFrame + 1e-6);
  EXPECT_NEAR(endedAt, 1.1, support::kFrame + 1e-6);
  EXPECT_EQ(node->getPosition(), Vec2(-100, 480));
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(TimingTest, ActionsReachTheirExactEndValues) {
  Node* node = addNode();
  node->setScale(2.0f);
  node->runAction(Spawn::create(ScaleBy::create(0.3f, 0.7f), RotateBy::create(0.3f, RotateBy::Angles{0, 0, 720}),
                                FadeTo::create(0.3f, 51)));
  advance(0.5);
  EXPECT_FLOAT_EQ(node->getScale(), 1.4f);
  EXPECT_FLOAT_EQ(node->getRotation(), 720.0f);
  EXPECT_EQ(node->getOpacity(), 51);
}

TEST_F(TimingTest, EasingsStartAndEndWhereThePlainActionDoes) {
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which);
    Node* node = addNode();
    auto* move = MoveTo::create(2.0f, Vec2(0, 100));
    node->runAction(which == 0 ? static_cast<Action*>(EaseExponentialOut::create(move))
                               : static_cast<Action*>(EaseBounceOut::create(move)));
    advance(0.5);
    float early = node->getPositionY();
    EXPECT_GT(early, 25.0f);  // both ease out: ahead of linear early on
    advance(1.6);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100.0f);
  }
}

TEST_F(TimingTest, RepeatForeverPulsesUntilStopped) {
  Node* node = addNode();
  node->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(1.0f, 0.8f), ScaleTo::create(1.0f, 1.0f))));
  advance(1.0);
  EXPECT_NEAR(node->getScale(), 0.8f, 0.01f);
  advance(1.0);
  EXPECT_NEAR(node->getScale(), 1.0f, 0.01f);
  advance(5.5);
  EXPECT_NEAR(node->getScale(), 0.9f, 0.01f);
  node->stopAllActions();
  node->setScale(1.0f);
  advance(0.5);
  EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
}

TEST_F(TimingTest, BlinkTogglesAndRestoresVisibility) {
  Node* node = addNode();
  int hiddenFrames = 0;
  node->runAction(Blink::create(0.7f, 5));
  for (int i = 0; i < 42; ++i) {
    step();
    if (!node->isVisible()) ++hiddenFrames;
  }
  EXPECT_GT(hiddenFrames, 10);
  EXPECT_LT(hiddenFrames, 32);
  step();
  EXPECT_TRUE(node->isVisible());
}

TEST_F(TimingTest, StoppedAnimationFreezesActionsAndTimersWhichResumeWhereTheyStopped) {
  Node* node = addNode();
  int fired = 0;
  node->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
  node->scheduleOnce([&](float) { ++fired; }, 1.0f, "later");
  advance(0.5);
  float halfway = node->getPositionX();
  Director::getInstance().stopAnimation();
  advance(5.0);
  EXPECT_FLOAT_EQ(node->getPositionX(), halfway);
  EXPECT_EQ(fired, 0);
  Director::getInstance().startAnimation();
  advance(0.25);
  EXPECT_NEAR(node->getPositionX(), 75.0f, 2.0f);
  EXPECT_EQ(fired, 0);
  advance(0.3);
  EXPECT_EQ(fired, 1);
  EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
}

TEST_F(TimingTest, NodesOutsideTheRunningSceneWaitUntilTheyEnterIt) {
  Node* node = Node::create();
  RefPtr<Node> keep(node);  // not in the tree yet: the pool would free it
  int fired = 0;
  node->scheduleOnce([&](float) { ++fired; }, 0.5f, "later");
  node->runAction(MoveTo::create(0.5f, Vec2(50, 0)));
  advance(1.0);
  EXPECT_EQ(fired, 0);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
  scene()->addChild(node);
  advance(0.55);
  EXPECT_EQ(fired, 1);
  EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
}

}  // namespace

// The fixed wall clock keeps microseconds in an int64: a start at either end
// of that range holds there as game time passes instead of wrapping round,
// and a moment before 1970 still falls in the second it belongs to.
TEST_F(TimingTest, AFixedWallClockStopsAtTheEndsOfItsRangeAndCountsBefore1970) {
  constexpr std::int64_t kLatest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kEarliest = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t epoch;
    double played;       // game seconds after the clock is fixed
    std::int64_t micros;  // what the wall clock then reads
    std::time_t seconds;
  };
  const Case cases[] = {
      {kLatest, 10, kLatest, kLatest / 1000000},
      {kLatest / 1000000, 1, kLatest, kLatest / 1000000},
      {kEarliest, 10, kEarliest + 10000000, kEarliest / 1000000 - 1 + 10},
      {-1, 0.5, -500000, -1},
      {1767000000, 1.25, 1767000001250000, 1767000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epoch);
    Clock& clock = Clock::shared();
    clock.fixWallClock(c.epoch);
    clock.advance(c.played);
    EXPECT_EQ(clock.wallMicros(), c.micros);
    EXPECT_EQ(wallTime(nullptr), c.seconds);
    timeval now{};
    ASSERT_EQ(wallGettimeofday(&now), 0);
    EXPECT_EQ(now.tv_sec, c.seconds);
    EXPECT_GE(now.tv_usec, 0);
    EXPECT_LT(now.tv_usec, 1000000);
  }
  Clock::shared().releaseWallClock();
}

// A window sleeps through a slow action until it shows a change: a pixel of
// the node's size, never past the end of a phase, and not at all for actions
// that change the picture every frame or act at a moment.
TEST_F(TimingTest, SlowActionsLetFramesWaitUntilTheyShowAPixelOfChange) {
  struct Row {
    const char* what;
    float contentSize;
    std::function<Action*()> make;
    double skipFirst;  // seconds run before asking
    double expected;   // Director::secondsUntilBusy() then
  };
  const Row rows[] = {
      // 0.2 of scale a second on 64 pixels: 12.8 pixels a second.
      {"a pulse on a 64-pixel star", 64, [] { return RepeatForever::create(Sequence::create(ScaleTo::create(1.0f, 0.8f), ScaleTo::create(1.0f, 1.0f))); }, 0.5, 1 / 12.8},
      {"the same pulse near the end of its first phase", 64, [] { return RepeatForever::create(Sequence::create(ScaleTo::create(1.0f, 0.8f), ScaleTo::create(1.0f, 1.0f))); }, 58.0 / 60, 1.0 - 58.0 / 60},
      {"a pulse on a 640-pixel picture", 640, [] { return ScaleTo::create(1.0f, 0.8f); }, 0.5, 1 / 128.0},
      {"a callback after a slow scale", 64, [] { return Sequence::create(ScaleTo::create(1.0f, 0.8f), CallFunc::create([] {})); }, 0.5, 1 / 12.8},
      {"a move", 64, [] { return MoveBy::create(10.0f, Vec2(1, 0)); }, 0.5, 0},
      {"a fade", 64, [] { return FadeTo::create(10.0f, 0); }, 0.5, 0},
      {"an eased scale", 64, [] { return EaseExponentialOut::create(ScaleTo::create(1.0f, 0.8f)); }, 0.5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Node* node = addNode();
    node->setContentSize(Size(row.contentSize, row.contentSize));
    node->runAction(row.make());
    advance(row.skipFirst);
    double quiet = Director::getInstance().secondsUntilBusy();
    EXPECT_NEAR(quiet, row.expected, 0.02 * row.expected + 1e-4);
    node->removeFromParentAndCleanup(true);
  }
}

// Frames as far apart as the quiet seconds allow put the pulse where frames
// of 1/60 s would at the same moments: a straight line down and back up.
TEST_F(TimingTest, APulseSteppedAtItsQuietSecondsKeepsItsTiming) {
  Node* node = addNode();
  node->setContentSize(Size(64, 64));
  node->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(1.0f, 0.8f), ScaleTo::create(1.0f, 1.0f))));
  step();  // its first step, from which its time counts
  Director& director = Director::getInstance();
  double time = 1.0 / 60;
  int frames = 0;
  while (time < 4.5) {
    double wait = director.secondsUntilBusy();
    ASSERT_GT(wait, 0) << "at " << time << " s";
    director.mainLoop(static_cast<float>(wait));
    time += wait;
    ++frames;
    double phase = std::fmod(time + 1e-9, 2.0);
    double expected = phase < 1 ? 1 - 0.2 * phase : 0.8 + 0.2 * (phase - 1);
    ASSERT_NEAR(node->getScale(), expected, 2e-3) << "at " << time << " s";
    // Never more than a pixel of the 64 from one frame to the next.
    ASSERT_LE(0.2 * wait * 64, 1.0 + 1e-3);
  }
  EXPECT_LT(frames, 4.5 * 60 / 3) << "the pulse was stepped nearly every frame";
}
