// The node tree: drawing order, removal with cleanup, ownership, transforms,
// and the life-cycle calls of scenes being replaced.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/Renderer.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// Records the order nodes draw in by their names.
class Probe : public Node {
 public:
  static Probe* create(std::string name, std::vector<std::string>* drawn) {
    auto* probe = new Probe();
    probe->setName(std::move(name));
    probe->drawn = drawn;
    return autoreleased(probe);
  }
  void draw(Renderer&, const Affine&, std::uint8_t) override { drawn->push_back(getName()); }
  std::vector<std::string>* drawn = nullptr;
};

class NullRenderer : public Renderer {
 public:
  void drawTriangles(Texture*, const Vertex*, std::size_t, const std::uint16_t*, std::size_t, BlendMode) override {}
};

class NodeTreeTest : public support::EngineTest {};

TEST_F(NodeTreeTest, ChildrenDrawByZOrderAndEqualZOrdersKeepTheOrderOfAdding) {
  std::vector<std::string> drawn;
  Node* root = Probe::create("root", &drawn);
  scene()->addChild(root);
  root->addChild(Probe::create("a3", &drawn), 3);
  root->addChild(Probe::create("b0", &drawn), 0);
  root->addChild(Probe::create("c3", &drawn), 3);
  root->addChild(Probe::create("below", &drawn), -1);
  root->addChild(Probe::create("d0", &drawn), 0);
  NullRenderer renderer;
  Director::getInstance().drawScene(renderer);
  EXPECT_EQ(drawn, (std::vector<std::string>{"below", "root", "b0", "d0", "a3", "c3"}));
}

TEST_F(NodeTreeTest, RemovalWithCleanupStopsTheWholeSubtree) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  scene()->addChild(parent);
  int fired = 0;
  child->runAction(MoveTo::create(1.0f, Vec2(100, 100)));
  child->scheduleOnce([&](float) { ++fired; }, 0.5f, "later");
  auto* listener = EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](Touch*, Event*) { return ++fired > 0; };
  Director::getInstance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, child);
  step();
  RefPtr<Node> keep(child);
  parent->removeFromParent();
  advance(1.0);
  tap(10, 10);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(child->isScheduled("later"));
}

TEST_F(NodeTreeTest, ActionThatRemovesItsTargetOrAnAncestorMidSequenceIsSafe) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  scene()->addChild(parent);
  bool after = false;
  child->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { parent->removeFromParent(); }),
                                    CallFunc::create([&] { after = true; })));
  Node* other = Node::create();
  scene()->addChild(other);
  other->runAction(Sequence::create(DelayTime::create(0.2f), RemoveSelf::create()));
  advance(0.5);
  EXPECT_FALSE(after);  // the rest of the chain died with its target's cleanup
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(NodeTreeTest, AutoReleasedNodesNobodyKeepsAreFreedAtTheEndOfTheFrame) {
  struct Counted : Node {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() override { --*alive; }
    int* alive;
  };
  int alive = 0;
  autoreleased(new Counted(&alive));
  Node* kept = autoreleased(new Counted(&alive));
  scene()->addChild(kept);
  RefVector<Node> list;
  list.pushBack(autoreleased(new Counted(&alive)));
  EXPECT_EQ(alive, 3);
  step();
  EXPECT_EQ(alive, 2);
  list.clear();
  kept->removeFromParent();
  EXPECT_EQ(alive, 1);  // a removed node lives until the frame ends
  step();
  EXPECT_EQ(alive, 0);
}

TEST_F(NodeTreeTest, LayersScaleAboutTheirCentreAndSpritesAboutTheirAnchor) {
  Layer* layer = Layer::create();
  scene()->addChild(layer);
  layer->setScale(1.5f);
  EXPECT_EQ(layer->convertToWorldSpace(Vec2(320, 480)), Vec2(320, 480));
  EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(-160, -240));

  Node* star = Node::create();
  star->setContentSize(Size(64, 64));
  star->setPosition(Vec2(128, 64));
  star->setScale(0.8f);  // anchor (0, 0): shrinks toward the bottom-left corner
  scene()->addChild(star);
  EXPECT_EQ(star->convertToWorldSpace(Vec2(0, 0)), Vec2(128, 64));
  Vec2 topRight = star->convertToWorldSpace(Vec2(64, 64));
  EXPECT_FLOAT_EQ(topRight.x, 128 + 51.2f);
  EXPECT_FLOAT_EQ(topRight.y, 64 + 51.2f);
}

TEST_F(NodeTreeTest, RotationIsClockwiseInDegrees) {
  Node* node = Node::create();
  node->setContentSize(Size(10, 10));
  node->setAnchorPoint(Vec2(0.5f, 0.5f));
  node->setPosition(Vec2(100, 100));
  node->setRotation(90);
  scene()->addChild(node);
  Vec2 top = node->convertToWorldSpace(Vec2(5, 10));  // the top edge's middle turns to the right
  EXPECT_NEAR(top.x, 105, 1e-4);
  EXPECT_NEAR(top.y, 100, 1e-4);
}

using Log = std::vector<std::string>;

// Records the life-cycle calls it gets, by its name, in one log shared by the
// scenes' probes.
class LifeCycleProbe : public Node {
 public:
  static LifeCycleProbe* create(std::string name, Log* log) {
    auto* probe = new LifeCycleProbe();
    probe->setName(std::move(name));
    probe->log = log;
    return autoreleased(probe);
  }
  void onEnter() override {
    log->push_back(getName() + " enter");
    Node::onEnter();
  }
  void onEnterTransitionDidFinish() override {
    log->push_back(getName() + " entered");
    Node::onEnterTransitionDidFinish();
  }
  void onExit() override {
    log->push_back(getName() + " exit");
    Node::onExit();
  }
  void cleanup() override {
    log->push_back(getName() + " cleanup");
    Node::cleanup();
  }
  Log* log = nullptr;
};

class SceneLifeCycleTest : public NodeTreeTest {
 protected:
  Scene* sceneWithProbe(const std::string& name) {
    Scene* scene = Scene::create();
    scene->addChild(LifeCycleProbe::create(name, &log));
    return scene;
  }
  // A member, so that it outlives the director's reset, which takes the last
  // probe's scene down.
  Log log;
};

// A plain switch takes the old scene down before the new one comes up, at the
// start of the next frame. A cross-fade brings the new one in first (both are
// drawn), and only at its end does the old one leave and the new one hear
// that its transition is over: the old scene keeps its actions and pictures
// for as long as it is on screen.
TEST_F(SceneLifeCycleTest, ReplacingTheSceneCallsTheLifeCycleOfBothScenesInOrder) {
  struct Case {
    float crossFade;
    Log inTheSwitchingFrame;
    int framesUntilSettled;  // after the switching frame
    Log whenSettled;         // the calls in those frames
  };
  const Case cases[] = {
      {0, {"old exit", "old cleanup", "new enter", "new entered"}, 0, {}},
      // 0.5 s at 1/60 s a frame: the switching frame and 29 more.
      {0.5f, {"new enter"}, 29, {"old exit", "old cleanup", "new entered"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crossFade);
    Director& director = Director::getInstance();
    log.clear();
    director.replaceScene(sceneWithProbe("old"));
    step();
    ASSERT_EQ(log, (Log{"old enter", "old entered"}));
    log.clear();

    director.replaceScene(sceneWithProbe("new"), c.crossFade);
    EXPECT_EQ(log, Log{}) << "the switch waits for the next frame";
    step();
    EXPECT_EQ(log, c.inTheSwitchingFrame);
    log.clear();
    if (c.framesUntilSettled > 0) {
      step(c.framesUntilSettled - 1);
      EXPECT_EQ(log, Log{}) << "called before the fade ended";
      EXPECT_TRUE(director.isInTransition());
      step();
    }
    EXPECT_EQ(log, c.whenSettled);
    EXPECT_FALSE(director.isInTransition());
    log.clear();
    step(60);
    EXPECT_EQ(log, Log{});
    director.replaceScene(Scene::create());
    step();
    EXPECT_EQ(log, (Log{"new exit", "new cleanup"}));
  }
}

// A switch during a fade ends the fade at once: its outgoing scene leaves
// first, then the scene it was fading to, which never heard its transition
// end, and only then does the next one come in.
TEST_F(SceneLifeCycleTest, ReplacingTheSceneDuringAFadeTakesBothOlderScenesDownFirst) {
  Director& director = Director::getInstance();
  director.replaceScene(sceneWithProbe("first"));
  step();
  director.replaceScene(sceneWithProbe("second"), 0.5f);
  step(10);
  ASSERT_TRUE(director.isInTransition());
  log.clear();
  director.replaceScene(sceneWithProbe("third"));
  step();
  EXPECT_EQ(log, (Log{"first exit", "first cleanup", "second exit", "second cleanup", "third enter",
                      "third entered"}));
  EXPECT_FALSE(director.isInTransition());
  log.clear();
  director.replaceScene(Scene::create());
  step();
  EXPECT_EQ(log, (Log{"third exit", "third cleanup"}));
}

}  // namespace
