#pragma once
// Particle effects described by particle-designer plists (gravity mode).
//
// - Each plist is read once; later systems from the same file share the
//   parsed description. A missing or malformed file is reported once and gives
//   an empty system that is already finished, so one that removes itself on
//   finish simply goes away on its first frame.
// - The description's source position becomes the node's starting position
//   (the game places effects itself); particles are born around the node's
//   origin within the position variance and move in the node's space.
// - Particles are emitted at maxParticles / particleLifespan per second for
//   `duration` seconds (-1: until stopSystem). With auto-remove on, the system
//   removes itself from its parent (with cleanup) once emission has ended and
//   the last particle has died.
// - A description may ask for at most kMostParticles live particles, each
//   living at most kLongestLifespan seconds; larger values are cut to these.
//   The game's own effects hold 100 particles living under half a second, so
//   more is damage, and without the cap an effect that never ends could hold
//   thousands of particles for ever (each frame's cost grows with the count).
// - Numbers a plist cannot mean (non-finite, beyond a float's range) take the
//   key's default.
// - Variances come from the system's own random generator, never from the C
//   library's, whose sequence belongs to the game.
// - One draw call per system: a textured quad per particle, sized, rotated
//   (clockwise degrees, like nodes) and coloured.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture;

// A colour with components 0..1.
struct ParticleColor {
  float r = 1, g = 1, b = 1, a = 1;
};

// What a particle-designer plist says, in its own units (design units,
// seconds, degrees counter-clockwise for the emission angle).
struct ParticleDescription {
  static constexpr int kMostParticles = 2000;
  static constexpr float kLongestLifespan = 60;  // seconds, variance included

  int maxParticles = 0;
  float duration = -1;  // seconds; -1 = forever
  float lifespan = 1, lifespanVariance = 0;
  float angle = 90, angleVariance = 0;
  float speed = 0, speedVariance = 0;
  Vec2 gravity;
  float radialAcceleration = 0, radialAccelVariance = 0;
  float tangentialAcceleration = 0, tangentialAccelVariance = 0;
  float startSize = 0, startSizeVariance = 0;
  float finishSize = -1, finishSizeVariance = 0;  // finishSize -1: each particle keeps its start size
  ParticleColor startColor, startColorVariance{0, 0, 0, 0};
  ParticleColor finishColor, finishColorVariance{0, 0, 0, 0};
  Vec2 sourcePosition, sourcePositionVariance;
  float rotationStart = 0, rotationStartVariance = 0;
  float rotationEnd = 0, rotationEndVariance = 0;
  BlendMode blend = BlendMode::Alpha;
  std::string textureFile;  // as the plist names it

  // Particles per second.
  float emissionRate() const { return lifespan > 0 ? static_cast<float>(maxParticles) / lifespan : 0; }
};

// Reads a description from plist text; nothing (and *error set) when it is
// not a particle description.
std::optional<ParticleDescription> parseParticleDescription(const std::string& xml, std::string* error = nullptr);

class ParticleSystem : public Node {
 public:
  // From a plist in the resource folder; its texture is looked up beside the
  // plist first, then in the resource folder. Auto-released.
  static ParticleSystem* create(const std::string& plistFile);
  // From a description already in memory; texture may be null (particles are
  // then plain coloured squares). Auto-released.
  static ParticleSystem* createWithDescription(const ParticleDescription& description, Texture* texture = nullptr);
  ~ParticleSystem() override;

  // Asks for an effect a screen may show soon to be read ahead, while the
  // screen rests (readNextPrefetch), instead of in the frame that first
  // shows it. Asking again for one read or asked already does nothing.
  static void prefetch(const std::string& plistFile);
  // Whether an effect asked for ahead is still to be read.
  static bool prefetchWaiting();
  // Reads the next effect asked for ahead whose plist `readable` (given its
  // full path) says can be read now without waiting; false when none could
  // be. A missing or malformed one is read (and reported) as create would.
  static bool readNextPrefetch(const std::function<bool(const std::string&)>& readable);

  // Off by default.
  void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish = autoRemove; }
  // True while emitting (live particles may outlast it).
  bool isActive() const { return active; }
  std::size_t getParticleCount() const { return particles.size(); }
  // Ends emission now; live particles finish their lives.
  void stopSystem();
  // Clears every particle and emits again from the start of the duration.
  void resetSystem();

  const ParticleDescription& getDescription() const { return *description; }
  Texture* getTexture() const { return texture.get(); }

  void update(float dt) override;
  void draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  ParticleSystem();

 private:
  struct Particle {
    Vec2 position, velocity;
    float radialAcceleration = 0, tangentialAcceleration = 0;
    ParticleColor color, colorDelta;
    float size = 0, sizeDelta = 0;
    float rotation = 0, rotationDelta = 0;
    float timeToLive = 0;
  };

  void setUp(std::shared_ptr<const ParticleDescription> shared, Texture* particleTexture);
  void emitOne();
  float randomMinusOneToOne();

  std::shared_ptr<const ParticleDescription> description;
  RefPtr<Texture> texture;
  std::vector<Particle> particles;
  std::vector<Vertex> vertices;       // reused by every draw
  std::vector<std::uint16_t> indices;
  float elapsed = 0;
  float emitAccumulator = 0;
  bool active = false;
  bool autoRemoveOnFinish = false;
  std::uint64_t randomState = 0;
  std::uint64_t randomIncrement = 1;
};

}  // namespace engine
