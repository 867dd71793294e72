/*
 * Runs particle effects described by a property list or by code. A file's description is parsed
 * once, cached and shared read-only between systems, while each system has its own particles and
 * random state; prefetch and readNextPrefetch fill the same cache ahead of need. Both create
 * methods end in setUp, which seeds the generator, resets the system and schedules update. From
 * then on update emits, ages and moves the particles, and draw turns the live ones into one batch
 * of triangles. Particle positions are relative to the system's own origin.
 */
#include "engine/media/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "base/CheckedNumber.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"
#include "storage/ContentFile.h"
#include "storage/Plist.h"

namespace engine {
namespace {

constexpr int kMostParticles = ParticleDescription::kMostParticles;
constexpr float kLongestLifespan = ParticleDescription::kLongestLifespan;
constexpr float kPi = 3.14159265358979323846f;

// The emitter's limits apply to descriptions from files and from code alike.
void applyLimits(ParticleDescription& d) {
  // update and setUp rely on this range: the count is converted to an unsigned size, where a
  // negative number would become enormous.
  d.maxParticles = std::clamp(d.maxParticles, 0, kMostParticles);
  auto life = [](float seconds) { return seconds > 0 ? std::min(seconds, kLongestLifespan) : 0.0f; };  // NaN: 0
  d.lifespan = life(d.lifespan);
  d.lifespanVariance = life(d.lifespanVariance);
}

// NaN comes out as 0: a colour channel is converted to a byte when drawn.
float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; }

// Sine and cosine of an angle in degrees, to about 1e-6: every particle turns
// every frame, and the library's exact sincos was a third of the drawing time.
void sinCosDegrees(float degrees, float& sine, float& cosine) {
  float turns = degrees / 90.0f;
  float quadrantF = std::nearbyint(turns);
  // A value that is not finite, or too large to keep a useful fraction, is drawn unrotated; it
  // must not reach the cast to long below.
  if (!std::isfinite(quadrantF) || std::fabs(quadrantF) > 1e7f) {
    sine = 0;
    cosine = 1;
    return;
  }
  float x = (turns - quadrantF) * (kPi / 2);  // within [-pi/4, pi/4]
  float x2 = x * x;
  // Both lines are Taylor series, cut off after the seventh and the eighth power. They are only
  // this accurate because x stays within an eighth of a turn of zero.
  float s = x * (1 + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040))));
  float c = 1 + x2 * (-0.5f + x2 * (1.0f / 24 + x2 * (-1.0f / 720 + x2 * (1.0f / 40320))));
  // The quadrant says which of s and c to use and with what sign. For 100 degrees the quadrant is
  // 1 and x is 10 degrees, so the sine is cos 10 and the cosine is -sin 10. Negative quadrants
  // work too: -90 degrees gives -1, and -1 & 3 is 3, so the sine is -1 and the cosine 0.
  switch (static_cast<long>(quadrantF) & 3) {
    case 0: sine = s; cosine = c; break;
    case 1: sine = c; cosine = -s; break;
    case 2: sine = -s; cosine = -c; break;
    default: sine = -c; cosine = s; break;
  }
}

ParticleColor readColor(const plist::Dict& dict, const std::string& prefix, ParticleColor fallback) {
  return {floatOr(plist::number(dict, prefix + "Red", fallback.r), fallback.r),
          floatOr(plist::number(dict, prefix + "Green", fallback.g), fallback.g),
          floatOr(plist::number(dict, prefix + "Blue", fallback.b), fallback.b),
          floatOr(plist::number(dict, prefix + "Alpha", fallback.a), fallback.a)};
}

// Seeds for the systems' generators: a fixed sequence, so a run replays the
// same effects, drawn from a counter of our own (never the C library's stream).
std::uint64_t nextSeed() {
  static std::uint64_t counter = 0x5DEECE66DULL;
  // The counter moves by a fixed step and the shifts and multiplications scatter it, so systems
  // set up one after the other get very different seeds. Which seed a system gets depends on how
  // many were set up before it.
  std::uint64_t z = (counter += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Parsed descriptions by resolved file; a null entry remembers a failure so
// that a hundred stars popping with a broken effect log it once.
std::unordered_map<std::string, std::shared_ptr<const ParticleDescription>>& descriptionCache() {
  static std::unordered_map<std::string, std::shared_ptr<const ParticleDescription>> cache;
  return cache;
}

}  // namespace

std::optional<ParticleDescription> parseParticleDescription(const std::string& xml, std::string* error) {
  std::string parseError;
  auto root = plist::parse(xml, &parseError);
  if (!root) {
    if (error) *error = parseError.empty() ? "not a property list" : parseError;
    return std::nullopt;
  }
  const plist::Dict& d = *root;
  // This key tells a particle description from any other property list. A value of 0 is accepted
  // and gives a system that does not emit.
  if (!d.count("maxParticles")) {
    if (error) *error = "no maxParticles: not a particle description";
    return std::nullopt;
  }
  auto num = [&d](const char* key, float fallback) { return floatOr(plist::number(d, key, fallback), fallback); };

  ParticleDescription p;
  p.maxParticles = clampedInt(plist::number(d, "maxParticles", 0), 0, kMostParticles, 0);
  // A negative duration emits without end, as update compares the elapsed time only with a
  // duration of zero or more.
  p.duration = num("duration", -1);
  p.lifespan = num("particleLifespan", 1);
  p.lifespanVariance = num("particleLifespanVariance", 0);
  p.angle = num("angle", 90);
  p.angleVariance = num("angleVariance", 0);
  p.speed = num("speed", 0);
  p.speedVariance = num("speedVariance", 0);
  p.gravity = Vec2(num("gravityx", 0), num("gravityy", 0));
  p.radialAcceleration = num("radialAcceleration", 0);
  p.radialAccelVariance = num("radialAccelVariance", 0);
  p.tangentialAcceleration = num("tangentialAcceleration", 0);
  p.tangentialAccelVariance = num("tangentialAccelVariance", 0);
  p.startSize = std::max(0.0f, num("startParticleSize", 0));
  p.startSizeVariance = num("startParticleSizeVariance", 0);
  // A negative finish size tells emitOne to keep the particle at its start size.
  p.finishSize = num("finishParticleSize", -1);
  // Designer files spell this one with a capital F; accept both.
  p.finishSizeVariance = num("FinishParticleSizeVariance", num("finishParticleSizeVariance", 0));
  p.startColor = readColor(d, "startColor", {1, 1, 1, 1});
  p.startColorVariance = readColor(d, "startColorVariance", {0, 0, 0, 0});
  p.finishColor = readColor(d, "finishColor", {1, 1, 1, 0});
  p.finishColorVariance = readColor(d, "finishColorVariance", {0, 0, 0, 0});
  p.sourcePosition = Vec2(num("sourcePositionx", 0), num("sourcePositiony", 0));
  p.sourcePositionVariance = Vec2(num("sourcePositionVariancex", 0), num("sourcePositionVariancey", 0));
  p.rotationStart = num("rotationStart", 0);
  p.rotationStartVariance = num("rotationStartVariance", 0);
  p.rotationEnd = num("rotationEnd", 0);
  p.rotationEndVariance = num("rotationEndVariance", 0);
  // GL blend factors are small enums; a number no int holds is no factor at all.
  p.blend = blendModeFromGL(intOr(plist::number(d, "blendFuncSource", 770), 770),
                            intOr(plist::number(d, "blendFuncDestination", 771), 771));
  p.textureFile = plist::string(d, "textureFileName");
  applyLimits(p);
  return p;
}

// Starts with a default description, so the pointer can be followed even before setUp puts the
// real one in place.
ParticleSystem::ParticleSystem() : description(std::make_shared<ParticleDescription>()) {
  anchorPoint = Vec2(0.5f, 0.5f);
}

ParticleSystem::~ParticleSystem() = default;

namespace {

// Relative names are keyed by their full path, so the same name under a different resource root
// gets an entry of its own: with root /data, star.plist becomes /data/star.plist. Empty and
// absolute names are used as they are.
std::string descriptionKey(const std::string& plistFile) {
  return plistFile.empty() || plistFile.front() == '/' ? plistFile
                                                         : FileUtils::shared().resourceRoot() + "/" + plistFile;
}

// The plist's description, read and parsed on first use; null (reported
// once) when it cannot be had.
std::shared_ptr<const ParticleDescription> loadedDescription(const std::string& plistFile) {
  std::string key = descriptionKey(plistFile);
  auto& cache = descriptionCache();
  auto known = cache.find(key);
  if (known != cache.end()) return known->second;
  std::shared_ptr<const ParticleDescription> shared;
  std::string problem;
  if (auto text = readContentFile(plistFile, plist::kLargestDocument, &problem)) {
    if (auto parsed = parseParticleDescription(*text, &problem))
      shared = std::make_shared<const ParticleDescription>(std::move(*parsed));
  }
  if (!shared)
    log(LogLevel::Warning, "particle", "cannot load particle effect '%s': %s; it shows nothing", plistFile.c_str(),
        problem.c_str());
  cache.emplace(key, shared);
  return shared;
}

// The names still to be loaded ahead of need, in the order they were asked for. prefetch adds a
// name once, and readNextPrefetch takes out one per call.
std::vector<std::string>& prefetches() {
  static std::vector<std::string> waiting;
  return waiting;
}

}  // namespace

void ParticleSystem::prefetch(const std::string& plistFile) {
  if (descriptionCache().count(descriptionKey(plistFile))) return;
  std::vector<std::string>& waiting = prefetches();
  if (std::find(waiting.begin(), waiting.end(), plistFile) == waiting.end()) waiting.push_back(plistFile);
}

bool ParticleSystem::prefetchWaiting() { return !prefetches().empty(); }

// Loads at most one waiting file per call, the first that readable accepts, so the caller can
// spread the work out. Files that are not accepted keep their place. The result tells whether one
// was taken off the list, not whether it loaded: a broken file also gives true, and its failure is
// then in the cache.
bool ParticleSystem::readNextPrefetch(const std::function<bool(const std::string&)>& readable) {
  std::vector<std::string>& waiting = prefetches();
  for (auto it = waiting.begin(); it != waiting.end(); ++it) {
    if (!readable(descriptionKey(*it))) continue;
    // Copied because the erase below destroys the string that the iterator points to.
    std::string plistFile = *it;
    waiting.erase(it);
    loadedDescription(plistFile);
    return true;
  }
  return false;
}

// Returns a system even when the effect cannot be loaded; that one is set up with an empty
// description and no texture, so callers need no null check.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  auto* system = new ParticleSystem();
  system->init();
  std::shared_ptr<const ParticleDescription> shared = loadedDescription(plistFile);
  if (!shared) {
    // Finished from the start: its first frame takes it away if it removes itself.
    system->setUp(std::make_shared<const ParticleDescription>(), nullptr);
    return autoreleased(system);
  }

  FileUtils& files = FileUtils::shared();
  Texture* particleTexture = nullptr;
  const std::string& name = shared->textureFile;
  if (!name.empty()) {
    std::string besidePlist = FileUtils::directoryOf(plistFile) + name;
    // A picture beside the plist wins over one of the same name elsewhere.
    particleTexture = TextureCache::shared().addImage(files.isFileExist(besidePlist) ? besidePlist : name);
  }
  system->setUp(shared, particleTexture);
  return autoreleased(system);
}

ParticleSystem* ParticleSystem::createWithDescription(const ParticleDescription& description, Texture* texture) {
  auto* system = new ParticleSystem();
  system->init();
  ParticleDescription copy = description;
  // The limits go onto a copy, so the caller's description is left alone and later changes to it
  // do not reach the system.
  applyLimits(copy);
  system->setUp(std::make_shared<const ParticleDescription>(std::move(copy)), texture);
  return autoreleased(system);
}

// Shared last step of both create methods. The description has to be in place before resetSystem,
// which reads it to decide whether to emit, and the generator has to be seeded before update emits
// the first particle.
void ParticleSystem::setUp(std::shared_ptr<const ParticleDescription> shared, Texture* particleTexture) {
  description = std::move(shared);
  texture = particleTexture;
  std::uint64_t seed = nextSeed();
  // The increment must be odd for the generator to run through its full period; setting the lowest
  // bit ensures that.
  randomIncrement = (seed << 1) | 1;
  randomState = seed ^ 0x853C49E6748FEA9BULL;
  setPosition(description->sourcePosition);
  // update does not emit beyond maxParticles, so with this room set aside the vector does not
  // reallocate while the effect runs.
  particles.reserve(static_cast<std::size_t>(description->maxParticles));
  resetSystem();
  scheduleUpdate();
}

// PCG32 (XSH RR) mapped to [-1, 1].
float ParticleSystem::randomMinusOneToOne() {
  std::uint64_t old = randomState;
  randomState = old * 6364136223846793005ULL + randomIncrement;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  // Rotates the 32 bits to the right by rot. When rot is 0 the left shift would be by 32, which is
  // undefined for a 32-bit value; the & 31 turns it into 0, and the bits come out unchanged.
  std::uint32_t bits = (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  // All bits clear gives -1 and all bits set gives 1.
  return static_cast<float>(bits) / 4294967295.0f * 2.0f - 1.0f;
}

// Stops the emission only. Particles already out live to the end of their time, and update can
// remove the system once the last is gone.
void ParticleSystem::stopSystem() {
  active = false;
  emitAccumulator = 0;
}

void ParticleSystem::resetSystem() {
  particles.clear();
  elapsed = 0;
  emitAccumulator = 0;
  // update divides by the emission rate while active, so a system whose rate is zero must not
  // become active.
  active = description->maxParticles > 0 && description->emissionRate() > 0;
}

// Every value comes from the same generator in a fixed order, so adding, dropping or moving one
// draw changes all the particles that follow.
void ParticleSystem::emitOne() {
  const ParticleDescription& d = *description;
  Particle p;
  // A lifespan of 1 with a variance of 0.5 gives between 0.5 and 1.5 seconds. A variance larger
  // than the lifespan can reach below zero, which becomes 0.
  p.timeToLive = std::clamp(d.lifespan + d.lifespanVariance * randomMinusOneToOne(), 0.0f, kLongestLifespan);
  // Used only as a divisor, so that a lifetime of 0 does not make the rates below infinite. Such a
  // particle still expires in the update that emitted it.
  float life = std::max(p.timeToLive, 1e-6f);
  // One draw after the other: the order a constructor's arguments are worked
  // out in is the compiler's choice (GCC took y first, clang takes x), and
  // every build must place the same particles. y first, as the desktop always has.
  float offsetY = d.sourcePositionVariance.y * randomMinusOneToOne();
  float offsetX = d.sourcePositionVariance.x * randomMinusOneToOne();
  p.position = Vec2(offsetX, offsetY);

  auto vary = [this](float base, float variance) { return base + variance * randomMinusOneToOne(); };
  // The values in a braced list are worked out from left to right, so the draws go red, green,
  // blue, alpha in every build.
  ParticleColor start{clamp01(vary(d.startColor.r, d.startColorVariance.r)),
                      clamp01(vary(d.startColor.g, d.startColorVariance.g)),
                      clamp01(vary(d.startColor.b, d.startColorVariance.b)),
                      clamp01(vary(d.startColor.a, d.startColorVariance.a))};
  ParticleColor end{clamp01(vary(d.finishColor.r, d.finishColorVariance.r)),
                    clamp01(vary(d.finishColor.g, d.finishColorVariance.g)),
                    clamp01(vary(d.finishColor.b, d.finishColorVariance.b)),
                    clamp01(vary(d.finishColor.a, d.finishColorVariance.a))};
  p.color = start;
  // These are changes per second that reach the end colour just as the life runs out: from 1 to 0
  // over 2 seconds is -0.5.
  p.colorDelta = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                  (end.a - start.a) / life};

  p.size = std::max(0.0f, vary(d.startSize, d.startSizeVariance));
  // A negative finish size takes no random draw and leaves sizeDelta at 0. Otherwise the end size
  // is varied and kept from going below zero.
  float endSize = d.finishSize < 0 ? p.size : std::max(0.0f, vary(d.finishSize, d.finishSizeVariance));
  p.sizeDelta = (endSize - p.size) / life;

  p.rotation = vary(d.rotationStart, d.rotationStartVariance);
  // The end angle is drawn on its own, so the start variance does not shift where the rotation
  // ends.
  p.rotationDelta = (vary(d.rotationEnd, d.rotationEndVariance) - p.rotation) / life;

  float angle = vary(d.angle, d.angleVariance) * kPi / 180;
  float speed = vary(d.speed, d.speedVariance);
  // Angle 0 sends the particle to the right and 90 straight up. A speed that its variance takes
  // below zero sends it the opposite way.
  p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
  p.radialAcceleration = vary(d.radialAcceleration, d.radialAccelVariance);
  p.tangentialAcceleration = vary(d.tangentialAcceleration, d.tangentialAccelVariance);
  particles.push_back(p);
}

void ParticleSystem::update(float dt) {
  // Written as a negation so that a NaN step becomes 0 along with a negative one.
  if (!(dt > 0)) dt = 0;
  const ParticleDescription& d = *description;
  if (active) {
    float interval = 1.0f / d.emissionRate();
    emitAccumulator += dt;
    auto capacity = static_cast<std::size_t>(d.maxParticles);
    // At 20 particles per second the interval is 0.05; a step of 0.12 emits two and carries 0.02
    // over to the next frame.
    while (particles.size() < capacity && emitAccumulator >= interval) {
      emitOne();
      emitAccumulator -= interval;
    }
    // While full, time does not pile up into a burst for when room frees.
    if (particles.size() >= capacity) emitAccumulator = std::min(emitAccumulator, interval);
    elapsed += dt;
    // Checked after emitting, so a duration of 0 still lets the first update emit before the
    // system stops.
    if (d.duration >= 0 && elapsed >= d.duration) stopSystem();
  }

  for (std::size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle fills the gap, so a removal costs the same however many there are. i
      // does not move on, because the particle now at this place has not been updated yet. The
      // order of the particles is not kept.
      particles[i] = particles.back();
      particles.pop_back();
      continue;
    }
    float distance = std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y);
    // At the origin there is no outward direction, and dividing by the distance would give NaN;
    // the zero vector leaves gravity as the only pull.
    Vec2 radial = distance > 0 ? Vec2(p.position.x / distance, p.position.y / distance) : Vec2();
    // The outward direction turned a quarter counterclockwise, so a positive tangential
    // acceleration swings particles that way.
    Vec2 tangential(-radial.y, radial.x);
    Vec2 acceleration = d.gravity + radial * p.radialAcceleration + tangential * p.tangentialAcceleration;
    // The velocity is updated first and the position uses the new value; swapping the two lines
    // would change every path.
    p.velocity = p.velocity + acceleration * dt;
    p.position = p.position + p.velocity * dt;
    p.color = {p.color.r + p.colorDelta.r * dt, p.color.g + p.colorDelta.g * dt, p.color.b + p.colorDelta.b * dt,
               p.color.a + p.colorDelta.a * dt};
    // Large steps can carry the size past its end value, so it is held at zero or above.
    p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
    p.rotation += p.rotationDelta * dt;
    ++i;
  }

  // This has to stay the last statement: leaving the parent may drop the last reference to this
  // system, and no member may be touched after that.
  if (!active && particles.empty() && autoRemoveOnFinish && getParent()) removeFromParentAndCleanup(true);
}

// Builds one quad per particle and sends them in a single call. vertices and indices are members
// that are cleared and refilled, so their memory is reused from frame to frame.
void ParticleSystem::draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) {
  if (particles.empty() || drawnOpacity == 0) return;
  vertices.clear();
  indices.clear();
  float opacity = static_cast<float>(drawnOpacity) / 255.0f;
  // The colour steps can carry a channel past 0 or 1, so it is clamped before the conversion to a
  // byte. Adding 0.5 rounds to nearest: 0.5 with a tint of 255 gives 127.5 + 0.5, which is 128.
  auto channel = [](float v, float tint) { return static_cast<std::uint8_t>(clamp01(v) * tint + 0.5f); };
  for (const Particle& p : particles) {
    float half = p.size / 2;
    if (half <= 0) continue;
    // Clockwise rotation in a y-up space.
    float sine = 0, cosine = 1;
    sinCosDegrees(-p.rotation, sine, cosine);
    float cs = cosine * half, sn = sine * half;
    // The corners run lower left, lower right, upper right, upper left, in step with kU and kV.
    // Unrotated with half at 4 they are (-4, -4), (4, -4), (4, 4) and (-4, 4).
    Vec2 corner[4] = {{-cs + sn, -sn - cs}, {cs + sn, sn - cs}, {cs - sn, sn + cs}, {-cs - sn, -sn + cs}};
    Color4B tint{channel(p.color.r, color.r), channel(p.color.g, color.g), channel(p.color.b, color.b),
                 channel(p.color.a, 255.0f * opacity)};
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
    // Indices are 16 bits wide and each particle takes four vertices, so kMostParticles must not
    // exceed 16384: that many use 65536 vertices, with 65535 as the last index.
    auto base = static_cast<std::uint16_t>(vertices.size());
    for (int k = 0; k < 4; ++k) {
      // The corner is added in the system's own space and then transformed, so moving, scaling or
      // turning the system carries along the particles already out.
      Vec2 at = transform.apply(p.position + corner[k]);
      vertices.push_back({at.x, at.y, kU[k], kV[k], tint});
    }
    // Two triangles that share the diagonal from corner 0 to corner 2.
    for (std::uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + k));
  }
  if (!indices.empty())
    renderer.drawTriangles(texture.get(), vertices.data(), vertices.size(), indices.data(), indices.size(),
                           description->blend);
}

}  // namespace engine
