// Particle effects from designer plists: parsing, emission over time, drawing
// and self-removal, and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "RecordingRenderer.h"
#include "engine/media/ParticleSystem.h"
#include "engine/node/Scene.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"
#include "support/TestSupport.h"

using namespace engine;

namespace {

// Particle effects are tested along three ways in: parsing plist text, building a system from a
// description filled in by hand, and creating one from a file's path. The parsing tests need no
// engine. The others run in the engine fixture and move time either through the scene, with step
// and advance, or by calling update directly. Expected counts rest on the emission rate,
// maxParticles divided by lifespan. A path's parsed result, good or bad, is shared by later
// systems of the same path, so how many lines are logged depends on which call reads a file first.
const std::string kParticles = std::string(STARFALL_TEST_DATA_DIR) + "/particles/";

// An unreadable fixture gives empty text instead of failing here, so the trouble shows in whatever
// the caller does with the text.
std::string readFixture(const std::string& name) {
  auto text = FileUtils::shared().readText(kParticles + name);
  return text ? *text : std::string();
}

// Emits 100 / 2 = 50 particles a second. The duration of -1 means there is no end of its own: it
// runs until stopSystem.
ParticleDescription steadyFountain() {
  ParticleDescription d;
  d.maxParticles = 100;
  d.lifespan = 2;
  d.duration = -1;
  d.speed = 50;
  d.startSize = 8;
  return d;
}

// A particle plist holding just these keys, each a <real> as written.
std::string particlePlist(const std::vector<std::pair<std::string, std::string>>& reals) {
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  // Values go in as text, so "nan" or "1e300" reaches the parser exactly as a row spells it.
  // Nothing is escaped, so keys and values must hold no XML markup.
  for (const auto& [key, value] : reals) xml += "<key>" + key + "</key><real>" + value + "</real>";
  return xml + "</dict></plist>";
}

void writeFile(const std::string& path, const std::string& text) {
  // The unnamed stream closes at the end of the statement, so the whole file is there for the next
  // read. Binary mode keeps the size equal to the text's length, which the size cap test counts
  // on.
  std::ofstream(path, std::ios::binary) << text;
}

class ParticleSystemTest : public support::EngineTest {};

}  // namespace

TEST(ParticleDescription, ReadsTheDesignerKeys) {
  std::string error;
  auto parsed = parseParticleDescription(readFixture("burst.plist"), &error);
  // Ends the test here on failure, before the empty result would be dereferenced.
  ASSERT_TRUE(parsed) << error;
  const ParticleDescription& d = *parsed;
  EXPECT_EQ(d.maxParticles, 40);
  EXPECT_FLOAT_EQ(d.duration, 0.2f);
  EXPECT_FLOAT_EQ(d.lifespan, 0.5f);
  // Worked out, not read from a key: 40 particles over a 0.5 s life are 40 / 0.5 = 80 a second.
  EXPECT_FLOAT_EQ(d.emissionRate(), 80);
  EXPECT_FLOAT_EQ(d.angleVariance, 180);
  EXPECT_FLOAT_EQ(d.speedVariance, 30);
  EXPECT_EQ(d.gravity, Vec2(0, -300));
  EXPECT_FLOAT_EQ(d.radialAccelVariance, 2);
  EXPECT_FLOAT_EQ(d.tangentialAcceleration, -5);
  EXPECT_FLOAT_EQ(d.finishSize, -1);
  EXPECT_FLOAT_EQ(d.finishSizeVariance, 3);  // the capitalised designer key
  EXPECT_FLOAT_EQ(d.startColor.g, 0.4f);
  EXPECT_FLOAT_EQ(d.startColorVariance.r, 0.1f);
  EXPECT_FLOAT_EQ(d.finishColor.a, 0);
  EXPECT_EQ(d.sourcePosition, Vec2(160, 240));
  EXPECT_EQ(d.sourcePositionVariance, Vec2(8, 6));
  EXPECT_FLOAT_EQ(d.rotationEnd, 180);
  EXPECT_EQ(d.blend, BlendMode::Additive);
  EXPECT_EQ(d.textureFile, "spark.png");
}

TEST(ParticleDescription, NumbersNoFloatOrIntHoldsTakeTheDefaultAndLimitsCapTheRest) {
  using Field = std::function<double(const ParticleDescription&)>;
  // Each getter widens its field to double, so that whole numbers, floats and the blend check (1
  // for true, 0 for false) fit one table.
  const Field particles = [](const ParticleDescription& d) { return d.maxParticles; };
  const Field life = [](const ParticleDescription& d) { return d.lifespan; };
  const Field lifeVariance = [](const ParticleDescription& d) { return d.lifespanVariance; };
  const Field speed = [](const ParticleDescription& d) { return d.speed; };
  const Field alphaBlend = [](const ParticleDescription& d) { return d.blend == BlendMode::Alpha; };
  struct Case {
    const char* key;
    const char* value;
    Field field;
    double expected;
  };
  const Case cases[] = {
      {"maxParticles", "1e300", particles, ParticleDescription::kMostParticles},
      {"maxParticles", "10000", particles, ParticleDescription::kMostParticles},
      {"maxParticles", "-5", particles, 0},
      {"maxParticles", "nan", particles, 0},
      {"particleLifespan", "1e9", life, ParticleDescription::kLongestLifespan},
      {"particleLifespan", "1e300", life, 1},  // beyond a float: the default
      {"particleLifespan", "-3", life, 0},
      {"particleLifespanVariance", "1e30", lifeVariance, ParticleDescription::kLongestLifespan},
      {"speed", "3e38", speed, 3e38f},  // a float holds it
      {"speed", "1e300", speed, 0},
      {"speed", "-inf", speed, 0},
      {"blendFuncSource", "1e300", alphaBlend, 1},  // no int holds it: the default 770
      {"blendFuncDestination", "3e38", alphaBlend, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    // A row is added to a base of ten particles. For the maxParticles rows the base pair is erased
    // again, so the key stands in the file once and the value read back can only be the row's.
    std::vector<std::pair<std::string, std::string>> keys = {{"maxParticles", "10"}, {c.key, c.value}};
    if (std::string(c.key) == "maxParticles") keys.erase(keys.begin());
    std::string error;
    auto parsed = parseParticleDescription(particlePlist(keys), &error);
    ASSERT_TRUE(parsed) << error;
    // The comparison is exact. That is why the speed row expects 3e38f: the nearest float to 3e38
    // is not the same number as the double 3e38.
    EXPECT_EQ(c.field(*parsed), c.expected);
  }
}

TEST(ParticleDescription, RejectsWhatIsNotAParticleDescription) {
  for (const char* name : {"garbage.plist", "truncated.plist", "sheet.plist"}) {
    SCOPED_TRACE(name);
    // New for each name, so that a message left by one file cannot pass for the next one's.
    std::string error;
    EXPECT_FALSE(parseParticleDescription(readFixture(name), &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ParticleSystemTest, EmitsMaxParticlesOverLifespanPerSecondUpToTheMaximum) {
  ParticleSystem* system = ParticleSystem::createWithDescription(steadyFountain());
  scene()->addChild(system);
  struct Mark {
    double at;
    std::size_t count;
  };
  // 100 particles over a 2 s life: 50 a second until the pool is full.
  for (Mark mark : {Mark{0.5, 25}, Mark{1.0, 50}, Mark{1.5, 75}, Mark{3.0, 100}, Mark{6.0, 100}}) {
    // The marks are absolute times while advance takes a span: going from the mark at 0.5 to the
    // one at 1.0 advances 0.5 s.
    advance(mark.at - now());
    SCOPED_TRACE(mark.at);
    // One particle of slack, because a birth falls due every 0.02 s and a mark may land just
    // before or just after one.
    EXPECT_NEAR(static_cast<double>(system->getParticleCount()), static_cast<double>(mark.count), 1.0);
  }
  // A full pool does not finish an endless system; only the stop below does.
  EXPECT_TRUE(system->isActive());
  system->stopSystem();
  // Slightly more than the 2 s life, so that even a particle born just before the stop is gone.
  advance(2.1);
  EXPECT_EQ(system->getParticleCount(), 0u);
  EXPECT_EQ(system->getParent(), scene());  // auto-remove is off by default
  // A reset starts emission again at the full rate: 0.5 s at 50 a second gives the 25 expected
  // below.
  system->resetSystem();
  EXPECT_TRUE(system->isActive());
  advance(0.5);
  EXPECT_NEAR(static_cast<double>(system->getParticleCount()), 25.0, 1.0);
}

TEST_F(ParticleSystemTest, AFinishedSystemRemovesItselfOnceTheLastParticleDies) {
  ParticleSystem* system = ParticleSystem::create(kParticles + "burst.plist");
  ASSERT_NE(system->getTexture(), nullptr);  // found beside the plist
  EXPECT_EQ(system->getPosition(), Vec2(160, 240));
  system->setAutoRemoveOnFinish(true);
  scene()->addChild(system);
  // The scene lets go of the system when it removes itself. This reference keeps it alive, so that
  // the checks after the removal do not read a freed object.
  RefPtr<ParticleSystem> watch(system);

  advance(0.25);  // past the 0.2 s duration
  EXPECT_FALSE(system->isActive());
  // 0.2 s at 80 a second makes about 16 births, and at 0.25 s they are still young; more than ten
  // leaves room for variance and frame timing.
  EXPECT_GT(system->getParticleCount(), 10u);
  EXPECT_EQ(system->getParent(), scene());
  advance(0.6);  // past the last 0.5 s life
  EXPECT_EQ(system->getParticleCount(), 0u);
  EXPECT_EQ(system->getParent(), nullptr);
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(ParticleSystemTest, AMissingOrDamagedFileLogsOnceAndGivesAFinishedSystem) {
  for (const char* name : {"no-such-effect.plist", "garbage.plist", "truncated.plist", "sheet.plist"}) {
    SCOPED_TRACE(name);
    // Built anew for each name. The previous capture's destructor has cleared the sink by then; if
    // two overlapped, the older one's end would silence the newer.
    support::LogCapture log;
    ParticleSystem* first = ParticleSystem::create(kParticles + name);
    ParticleSystem* second = ParticleSystem::create(kParticles + name);
    // One line for two creates: the failure is remembered for the path, so the second system does
    // not report it again.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(name), std::string::npos);
    for (ParticleSystem* system : {first, second}) {
      EXPECT_FALSE(system->isActive());
      system->setAutoRemoveOnFinish(true);
      // Even a failed create gives a real node that can be added. With nothing to emit and no
      // particles left, it removes itself on the first step.
      scene()->addChild(system);
    }
    step();
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
  }
}

TEST_F(ParticleSystemTest, AnEffectThatNeverEndsHoldsAtMostTheCappedCountForTheCappedLife) {
  ParticleDescription d;
  d.maxParticles = 10000;
  d.lifespan = 1e9f;
  d.duration = -1;
  ParticleSystem* system = ParticleSystem::createWithDescription(d);
  // The caps hold for a description built in code too, not only for one parsed from a file.
  ASSERT_EQ(system->getDescription().maxParticles, ParticleDescription::kMostParticles);
  ASSERT_EQ(system->getDescription().lifespan, ParticleDescription::kLongestLifespan);
  std::size_t most = 0;
  // Driven by hand in whole seconds. The pool empties within 61 s of the stop below, so 90 s
  // outlasts a full life and covers deaths as well as births.
  for (int second = 0; second < 90; ++second) {
    system->update(1);
    most = std::max(most, system->getParticleCount());
  }
  // Full but for the last second's births and deaths.
  EXPECT_LE(most, static_cast<std::size_t>(ParticleDescription::kMostParticles));
  // The multiplication has to come first: in whole numbers 9 / 10 is 0, and the check would then
  // pass with a single particle.
  EXPECT_GT(most, static_cast<std::size_t>(ParticleDescription::kMostParticles) * 9 / 10);
  system->stopSystem();
  for (int second = 0; second < 61; ++second) system->update(1);
  EXPECT_EQ(system->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, AFileLargerThanTheCapIsRefusedWithOneLine) {
  support::TemporaryFolder folder;
  const std::string good = readFixture("burst.plist");
  constexpr std::size_t kCap = 4 * 1024 * 1024;  // the loaders' cap for plists
  struct Case {
    const char* name;
    std::size_t size;  // the good file padded with trailing blanks to this
    bool loads;
  };
  for (Case c : {Case{"at-the-cap.plist", kCap, true}, Case{"past-the-cap.plist", kCap + 1, false}}) {
    SCOPED_TRACE(c.name);
    std::string path = folder.path() + "/" + c.name;
    // Blanks after the closing tag are allowed in XML, so the padding changes the size and nothing
    // else. The good text must be shorter than the cap, or the unsigned subtraction would wrap.
    writeFile(path, good + std::string(c.size - good.size(), ' '));
    support::LogCapture log;
    ParticleSystem* system = ParticleSystem::create(path);
    EXPECT_EQ(system->isActive(), c.loads);
    // Log lines are counted for the refused file only. The one that loads names spark.png, which
    // is not in this folder.
    if (c.loads) continue;
    ASSERT_EQ(log.lines.size(), 1u);
    // The refused file's own size: 4 * 1024 * 1024 is 4194304, plus one.
    EXPECT_NE(log.lines[0].find("4194305 bytes"), std::string::npos) << log.lines[0];
  }
}

TEST_F(ParticleSystemTest, ADamagedPictureIsReportedOnceForEveryEffectThatShowsIt) {
  support::TemporaryFolder folder;
  // The plist is copied because a picture is looked for beside it; here that finds the damaged one
  // instead of the good fixture.
  writeFile(folder.path() + "/burst.plist", readFixture("burst.plist"));
  // Begins with the first four bytes of the PNG signature, then breaks off into plain text that
  // cannot be decoded.
  writeFile(folder.path() + "/spark.png", "\x89PNG but not really");
  support::LogCapture log;
  for (int i = 0; i < 5; ++i) {  // a burst for every star of a removed group
    ParticleSystem* system = ParticleSystem::create(folder.path() + "/burst.plist");
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_TRUE(system->isActive());  // the particles still fly, as plain squares
  }
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(ParticleSystemTest, EachFileIsParsedOnce) {
  ParticleSystem* a = ParticleSystem::create(kParticles + "burst.plist");
  ParticleSystem* b = ParticleSystem::create(kParticles + "burst.plist");
  // Compares addresses, not values: both systems refer to the same description object, so a change
  // made through one would show in the other.
  EXPECT_EQ(&a->getDescription(), &b->getDescription());
}

TEST_F(ParticleSystemTest, AnEffectReadAheadIsReadOnceItsFileIsHereAndNotAgainWhenShown) {
  support::TemporaryFolder folder;
  std::string plist = folder.path() + "/ahead.plist", damaged = folder.path() + "/damaged.plist";
  writeFile(plist, particlePlist({{"maxParticles", "42"}, {"particleLifespan", "1"}}));
  writeFile(damaged, "not a plist");

  ParticleSystem::prefetch(plist);
  ParticleSystem::prefetch(plist);
  ParticleSystem::prefetch(damaged);
  ASSERT_TRUE(ParticleSystem::prefetchWaiting());
  // The callback says whether a path's file has arrived. On a no nothing is read and the request
  // stays in the queue for the calls below.
  EXPECT_FALSE(ParticleSystem::readNextPrefetch([](const std::string&) { return false; })) << "still on its way";
  support::LogCapture log;
  auto everything = [](const std::string&) { return true; };
  // Each call reads at most one file. Two calls empty the queue, and both return true although one
  // of the files is damaged: true means a file was read, not that it parsed.
  EXPECT_TRUE(ParticleSystem::readNextPrefetch(everything));
  EXPECT_TRUE(ParticleSystem::readNextPrefetch(everything));
  EXPECT_FALSE(ParticleSystem::prefetchWaiting()) << "asked for twice, read once";
  EXPECT_FALSE(ParticleSystem::readNextPrefetch(everything));
  ASSERT_EQ(log.lines.size(), 1u) << "the damaged one, as create reports it";

  // The effects come from what was read ahead: the files are no longer read.
  writeFile(plist, "damaged since");
  // 42 can only come from memory, since the text now on disk would not parse.
  EXPECT_EQ(ParticleSystem::create(plist)->getDescription().maxParticles, 42);
  EXPECT_FALSE(ParticleSystem::create(damaged)->isActive());
  EXPECT_EQ(log.lines.size(), 1u);
  ParticleSystem::prefetch(plist);
  EXPECT_FALSE(ParticleSystem::prefetchWaiting()) << "asked for once read";
}

TEST_F(ParticleSystemTest, VariancesNeverDrawFromTheGamesRandomNumbers) {
  srand48(1234);
  // Values in a braced list are evaluated from left to right, so these are the first three draws
  // in order. Seeding again rewinds the sequence, and a single draw by the particles would shift
  // all that is compared below.
  long expected[3] = {lrand48(), lrand48(), lrand48()};
  srand48(1234);
  ParticleSystem* system = ParticleSystem::create(kParticles + "burst.plist");
  scene()->addChild(system);
  advance(0.3);
  // Without living particles the comparison would prove nothing, as no variance need have been
  // drawn.
  ASSERT_GT(system->getParticleCount(), 0u);
  for (long value : expected) EXPECT_EQ(lrand48(), value);
}

TEST_F(ParticleSystemTest, DrawsOneRotatedColouredQuadPerParticleInOneCall) {
  ParticleDescription d;
  d.maxParticles = 2;
  d.lifespan = 1;
  d.startSize = 10;
  // Equal start and end values for rotation and colour make a particle look the same at every age,
  // so the vertices do not depend on when it was born.
  d.rotationStart = d.rotationEnd = 90;
  d.startColor = d.finishColor = {1, 0, 0, 1};
  d.blend = BlendMode::Additive;
  Texture* spark = TextureCache::shared().addImage(kParticles + "spark.png");
  ParticleSystem* system = ParticleSystem::createWithDescription(d, spark);
  system->setPosition(100, 50);
  system->setOpacity(51);
  scene()->addChild(system);
  advance(1.2);  // born at 0.5 s and 1.0 s, living 1 s each
  // At 1.2 s the two are 0.7 s and 0.2 s old. The next birth would come at 1.5 s, just as the
  // first one dies.
  ASSERT_EQ(system->getParticleCount(), 2u);

  support::RecordingRenderer renderer;
  // With an identity transform and full parent opacity, only the system's own position and opacity
  // show in the vertices.
  system->visit(renderer, Affine(), 255);
  ASSERT_EQ(renderer.calls.size(), 1u);
  const auto& call = renderer.calls[0];
  EXPECT_EQ(call.texture, spark);
  EXPECT_EQ(call.blend, BlendMode::Additive);
  // Four corners and two triangles for each particle: 2 * 4 vertices and 2 * 6 indices.
  ASSERT_EQ(call.vertices.size(), 8u);
  EXPECT_EQ(call.indices.size(), 12u);
  // Motionless particles at the origin, turned a quarter clockwise: the
  // picture's bottom-left corner now sits at the top-left.
  EXPECT_NEAR(call.vertices[0].x, 95, 1e-3);
  // A quarter turn clockwise takes (x, y) to (y, -x), so the corner (-5, -5) becomes (-5, 5);
  // moved by (100, 50) it is (95, 55).
  EXPECT_NEAR(call.vertices[0].y, 55, 1e-3);
  EXPECT_EQ(call.vertices[0].u, 0);
  // v grows downward in the picture, so its bottom edge is at 1.
  EXPECT_EQ(call.vertices[0].v, 1);
  // Opacity 51 scales the alpha alone, 255 * 51 / 255 = 51; red stays at 255 and is not multiplied
  // by it.
  EXPECT_EQ(call.vertices[0].color, (Color4B{255, 0, 0, 51}));
}

TEST_F(ParticleSystemTest, QuadsTurnClockwiseByTheParticlesRotation) {
  for (float degrees : {0.0f, 30.0f, 80.0f, -100.0f, 170.0f, -260.0f, 725.0f}) {  // every quadrant, and past a turn
    SCOPED_TRACE(degrees);
    ParticleDescription d;
    d.maxParticles = 1;
    d.lifespan = 1;  // one particle a second
    d.startSize = 10;
    d.rotationStart = d.rotationEnd = degrees;
    ParticleSystem* system = ParticleSystem::createWithDescription(d);
    // At one particle a second the first birth falls due when the two halves add up to 1 s.
    system->update(0.5f);
    system->update(0.5f);
    ASSERT_EQ(system->getParticleCount(), 1u);
    support::RecordingRenderer renderer;
    system->visit(renderer, Affine(), 255);
    ASSERT_EQ(renderer.calls.size(), 1u);
    // The bottom-left corner (-5, -5) turned clockwise.
    float radians = -degrees * 3.14159265358979f / 180;
    // The usual anticlockwise rotation of (-5, -5), with the angle negated above to turn it
    // clockwise. For 90 degrees the cosine is 0 and the sine -1, which gives (-5, 5).
    float x = -5 * std::cos(radians) + 5 * std::sin(radians);
    float y = -5 * std::sin(radians) - 5 * std::cos(radians);
    EXPECT_NEAR(renderer.calls[0].vertices[0].x, x, 1e-4);
    EXPECT_NEAR(renderer.calls[0].vertices[0].y, y, 1e-4);
  }
}
