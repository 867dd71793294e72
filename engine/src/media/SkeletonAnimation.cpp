/*
 * Plays skeletal animations read from a JSON skeleton and an atlas, and draws them as textured
 * quads. createWithJsonFile takes the parsed files from a process-wide cache, so nodes made with
 * the same files and scale share one read-only copy while keeping their own tracks and pose.
 * setAnimation and update change the tracks and mark the pose stale; applyPose recomputes the
 * bones when draw or a bone query next needs them. Prefetching queues file pairs, then loads one
 * pair per call and runs a throwaway node through the same path, which fills the cache ahead of
 * use.
 */
#include "engine/media/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/storage/FileUtils.h"
#include "media/SkeletonData.h"
#include "media/SpineAtlas.h"
#include "storage/ContentFile.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// Rotation (counter-clockwise degrees) and scale, then translation: a bone's
// or attachment's local transform.
Affine localTransform(float x, float y, float rotation, float scaleX, float scaleY) {
  float radians = rotation * kPi / 180;
  float cs = std::cos(radians), sn = std::sin(radians);
  // The first pair is where the x axis lands and the second where the y axis lands. Rotation 90
  // with scaleX 2 and scaleY 1 gives about {0, 2, -1, 0}, so the point (1, 0) moves to (0, 2)
  // before x and y are added.
  return {cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
}

// Relative names get the resource root in front, so a relative and an absolute spelling of one
// file share a cache entry. Empty names and names starting with '/' stay as they are.
std::string resolvedKey(const std::string& name) {
  return name.empty() || name.front() == '/' ? name : FileUtils::shared().resourceRoot() + "/" + name;
}

// Reads a file once; a failure is remembered too, so it is reported once.
template <class T, class Parse>
std::shared_ptr<const T> loadShared(std::unordered_map<std::string, std::shared_ptr<const T>>& cache,
                                    const std::string& key, const std::string& file, std::size_t maxBytes,
                                    const char* what, Parse parse) {
  auto known = cache.find(key);
  if (known != cache.end()) return known->second;
  std::string problem;
  std::shared_ptr<const T> loaded;
  // Reading and parsing both write their reason into problem, so the one warning below covers
  // either failure.
  if (auto text = readContentFile(file, maxBytes, &problem)) {
    if (auto parsed = parse(*text, &problem)) loaded = std::make_shared<const T>(std::move(*parsed));
  }
  if (!loaded)
    log(LogLevel::Warning, "skeleton", "cannot load %s '%s': %s; the skeleton shows nothing", what, file.c_str(),
        problem.c_str());
  // A null result is stored as well. Later calls return it from the lookup above without touching
  // the file, so a file that failed is not tried again under this key.
  cache.emplace(key, loaded);
  return loaded;
}

Color4B multiply(Color4B a, Color4B b) {
  // Adding 127 rounds to the nearest value and keeps 255 neutral: 255 * 128 gives 128 again, and
  // 200 * 100 gives 20127 / 255 = 78. The product is taken in unsigned, since it would not fit in
  // 8 bits.
  auto mul = [](unsigned x, unsigned y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
  return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a.a, b.a)};
}

}  // namespace

SkeletonAnimation::~SkeletonAnimation() = default;

namespace {

// Zero, negative, infinite and NaN scales become 1. NaN fails the first comparison, so it takes
// the same way out.
float normalScale(float scale) { return scale > 0 && std::isfinite(scale) ? scale : 1; }

// What every node made from the same files shares, read once.
struct LoadedFiles {
  std::unordered_map<std::string, std::shared_ptr<const spine::Atlas>> atlases;
  std::unordered_map<std::string, std::shared_ptr<const spine::SkeletonData>> skeletons;

  // The scale belongs in the key because the parser multiplies it into the stored lengths: the
  // same JSON at 0.5 and at 1 is two different results. A scale of 0.5 ends the key with
  // "@0.500000".
  static std::string skeletonKey(const std::string& skeletonJson, float scale) {
    return resolvedKey(skeletonJson) + "@" + std::to_string(scale);
  }
  // Counts remembered failures as present too, so a pair that could not be loaded is not queued
  // again by prefetch.
  bool has(const std::string& skeletonJson, const std::string& atlasFile, float scale) const {
    return atlases.count(resolvedKey(atlasFile)) && skeletons.count(skeletonKey(skeletonJson, scale));
  }
  std::shared_ptr<const spine::Atlas> atlas(const std::string& file) {
    return loadShared(atlases, resolvedKey(file), file, spine::kLargestAtlasFile, "atlas",
                      [](const std::string& text, std::string* error) { return spine::parseAtlas(text, error); });
  }
  std::shared_ptr<const spine::SkeletonData> skeleton(const std::string& file, float scale) {
    return loadShared(skeletons, skeletonKey(file, scale), file, spine::kLargestSkeletonFile, "skeleton",
                      [scale](const std::string& text, std::string* error) {
                        return spine::parseSkeletonJson(text, scale, error);
                      });
  }
};

LoadedFiles& loadedFiles() {
  static LoadedFiles files;
  return files;
}

struct SkeletonFiles {
  std::string skeletonJson, atlasFile;
  float scale;
};

// Pairs asked for but not yet loaded, in the order of asking. prefetch appends to the list and
// readNextPrefetch removes from it.
std::vector<SkeletonFiles>& prefetches() {
  static std::vector<SkeletonFiles> waiting;
  return waiting;
}

}  // namespace

void SkeletonAnimation::prefetch(const std::string& skeletonJson, const std::string& atlasFile, float scale) {
  // Normalised before the lookup and the comparison below, so that equal requests match. A NaN
  // left as it is would never equal itself, and the same pair would be queued again on each call.
  scale = normalScale(scale);
  if (loadedFiles().has(skeletonJson, atlasFile, scale)) return;
  std::vector<SkeletonFiles>& waiting = prefetches();
  bool asked = std::any_of(waiting.begin(), waiting.end(), [&](const SkeletonFiles& f) {
    return f.skeletonJson == skeletonJson && f.atlasFile == atlasFile && f.scale == scale;
  });
  if (!asked) waiting.push_back({skeletonJson, atlasFile, scale});
}

bool SkeletonAnimation::prefetchWaiting() { return !prefetches().empty(); }

// Loads at most one waiting pair per call, which lets the caller spread the work over several
// frames. Returns false when no pair has both of its files readable.
bool SkeletonAnimation::readNextPrefetch(const std::function<bool(const std::string&)>& readable) {
  std::vector<SkeletonFiles>& waiting = prefetches();
  for (auto it = waiting.begin(); it != waiting.end(); ++it) {
    // A pair that is not ready stays queued and does not hold up the pairs behind it.
    if (!readable(resolvedKey(it->skeletonJson)) || !readable(resolvedKey(it->atlasFile))) continue;
    // Copied because erase destroys the element that the iterator refers to, and the names are
    // still needed afterwards. Erasing before loading also means that a pair that fails to load
    // leaves the queue.
    SkeletonFiles files = *it;
    waiting.erase(it);
    // Made once, the node reads the files for every node to come.
    rehearse(*createWithJsonFile(files.skeletonJson, files.atlasFile, files.scale));
    return true;
  }
  return false;
}

namespace {

// Draws nothing: a rehearsal's frame goes nowhere.
class NoRenderer final : public Renderer {
 public:
  void drawTriangles(Texture*, const Vertex*, std::size_t, const std::uint16_t*, std::size_t, BlendMode) override {}
};

}  // namespace

// A browser compiles the program a function at a time, the first time each
// is called: posing and drawing a skeleton read ahead once, into nothing,
// has that done while the screen rests rather than in the busy frame that
// first shows one (a chest's reward at 4x CPU: 13-14 ms against 15-28).
void SkeletonAnimation::rehearse(SkeletonAnimation& node) {
  if (node.isEmpty() || node.data->animations.empty()) return;
  // setAnimation marks the pose stale, so the draw below goes through applyPose and the timelines
  // too. The opacity passed there must not be 0, or draw would return before doing any work.
  node.setAnimation(0, node.data->animations.front().name, false);
  node.update(1.0f / 60);
  NoRenderer nowhere;
  node.draw(nowhere, Affine(), 255);
}

// Returns a node even when loading fails. Such a node has no data, so setAnimation returns false,
// the bone queries return nothing and draw does nothing; callers need no null check.
SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJson,
                                                         const std::string& atlasFile, float scale) {
  auto* node = new SkeletonAnimation();
  node->init();
  scale = normalScale(scale);
  // Both files are loaded before either result is tested, so if both are bad, both are reported at
  // once.
  auto atlas = loadedFiles().atlas(atlasFile);
  auto data = loadedFiles().skeleton(skeletonJson, scale);
  if (!atlas || !data) return autoreleased(node);

  node->data = data;
  node->atlas = atlas;
  std::string folder = FileUtils::directoryOf(atlasFile);
  // One entry is added per atlas page, in atlas order, even when the texture is missing. Regions
  // refer to pages by index, so leaving out a page would shift the textures of those after it.
  for (const spine::AtlasPage& page : atlas->pages) {
    std::string file = folder + page.file;
    // A missing page is reported by the lookup; its regions draw nothing.
    node->pages.emplace_back(TextureCache::shared().addImage(file));
  }
  // applyPose writes into these by bone index and never grows them, so they must have the size of
  // the bone list before the first pose.
  node->pose.resize(data->bones.size());
  node->world.resize(data->bones.size());
  node->scheduleUpdate();
  return autoreleased(node);
}

bool SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
  if (!data) return false;
  if (trackIndex < 0) {
    log(LogLevel::Warning, "skeleton", "track %d: tracks are numbered from 0", trackIndex);
    return false;
  }
  for (std::size_t i = 0; i < data->animations.size(); ++i) {
    if (data->animations[i].name != name) continue;
    // Replaces whatever the track was playing and starts from time 0, even if it is the same
    // animation. The calls that fail return before or after this point without changing the track.
    tracks[trackIndex] = Track{static_cast<int>(i), 0, loop};
    poseStale = true;
    return true;
  }
  log(LogLevel::Warning, "skeleton", "no animation named '%s'", name.c_str());
  return false;
}

void SkeletonAnimation::clearTrack(int trackIndex) {
  tracks.erase(trackIndex);
  // applyPose begins from the setup pose, so bones moved by this track alone go back to their
  // setup values at the next pose.
  poseStale = true;
}

// A non-looping animation that has reached its end is still reported, because update leaves
// finished tracks in place.
std::string SkeletonAnimation::getCurrentAnimationName(int trackIndex) const {
  auto found = tracks.find(trackIndex);
  if (!data || found == tracks.end()) return "";
  return data->animations[static_cast<std::size_t>(found->second.animation)].name;
}

float SkeletonAnimation::getAnimationDuration(const std::string& name) const {
  const spine::Animation* animation = data ? data->findAnimation(name) : nullptr;
  return animation ? animation->duration : 0;
}

void SkeletonAnimation::update(float dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps; one NaN added
  // to a track's time would stay there.
  if (!(dt > 0) || tracks.empty()) return;
  // Time just accumulates here. Wrapping and clamping happen in applyPose, and several updates
  // between two draws cost a single pose computation.
  for (auto& [index, track] : tracks) track.time += dt;
  poseStale = true;
}

// Rebuilds the local pose and the world matrices if something changed since the last call.
// Whatever reads pose or world has to call this first.
void SkeletonAnimation::applyPose() {
  if (!data || !poseStale) return;
  poseStale = false;
  const auto& bones = data->bones;
  // Starting again from the setup pose matters because a timeline writes nothing before its first
  // key. Without this the bone would keep the value of the previous frame.
  for (std::size_t i = 0; i < bones.size(); ++i)
    pose[i] = {bones[i].x, bones[i].y, bones[i].rotation, bones[i].scaleX, bones[i].scaleY};
  for (const auto& [index, track] : tracks) {
    const spine::Animation& animation = data->animations[static_cast<std::size_t>(track.animation)];
    float time = track.time;
    // With a duration of 2 and a track time of 5, a looping track samples at 1 and a non-looping
    // one holds at 2. A duration of 0 takes the clamping branch, since fmod by zero gives NaN.
    if (track.loop && animation.duration > 0)
      time = std::fmod(time, animation.duration);
    else
      time = std::min(time, animation.duration);
    for (const spine::BoneTimeline& timeline : animation.timelines) {
      float a = 0, b = 0;
      if (!spine::sampleTimeline(timeline, time, a, b)) continue;
      const spine::BoneData& setup = bones[static_cast<std::size_t>(timeline.bone)];
      BonePose& p = pose[static_cast<std::size_t>(timeline.bone)];
      switch (timeline.kind) {
        // Keys are relative to the setup pose: a setup rotation of 30 and a key of 15 give 45.
        // Because the sum starts from setup and not from p, a track visited later replaces an
        // earlier one on the same property instead of adding to it.
        case spine::BoneTimeline::Kind::Rotate: p.rotation = setup.rotation + a; break;
        case spine::BoneTimeline::Kind::Translate:
          p.x = setup.x + a;
          p.y = setup.y + b;
          break;
        // Scale keys are factors, so 1 is the value that changes nothing, where rotation and
        // translation use 0.
        case spine::BoneTimeline::Kind::Scale:
          p.scaleX = setup.scaleX * a;
          p.scaleY = setup.scaleY * b;
          break;
      }
    }
  }
  // Parents come before their children, so one pass suffices.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const BonePose& p = pose[i];
    Affine local = localTransform(p.x, p.y, p.rotation, p.scaleX, p.scaleY);
    world[i] = bones[i].parent < 0 ? local : world[static_cast<std::size_t>(bones[i].parent)] * local;
  }
}

// The result is the bone's local pose, relative to its parent, brought up to date with the latest
// update first.
std::optional<SkeletonAnimation::BonePose> SkeletonAnimation::getBonePose(const std::string& bone) {
  int index = data ? data->findBone(bone) : -1;
  if (index < 0) return std::nullopt;
  applyPose();
  return pose[static_cast<std::size_t>(index)];
}

// The matrix is in the skeleton's own space. The node's transform is not part of it; draw puts
// that in front itself.
std::optional<Affine> SkeletonAnimation::getBoneWorldTransform(const std::string& bone) {
  int index = data ? data->findBone(bone) : -1;
  if (index < 0) return std::nullopt;
  applyPose();
  return world[static_cast<std::size_t>(index)];
}

void SkeletonAnimation::draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) {
  if (!data || drawnOpacity == 0) return;
  applyPose();
  vertices.clear();
  indices.clear();
  Texture* batchTexture = nullptr;
  BlendMode batchBlend = BlendMode::Alpha;
  // Sends the collected quads as one call and empties the buffers, which keep their capacity for
  // the next batch and frame. With nothing collected it makes no call.
  auto flush = [&] {
    if (!indices.empty())
      renderer.drawTriangles(batchTexture, vertices.data(), vertices.size(), indices.data(), indices.size(),
                             batchBlend);
    vertices.clear();
    indices.clear();
  };
  Color4B nodeTint{color.r, color.g, color.b, drawnOpacity};

  // Slots are drawn in list order, later ones over earlier ones. Batches therefore join
  // neighbouring slots and never reorder them.
  for (std::size_t s = 0; s < data->slots.size(); ++s) {
    const spine::SlotData& slot = data->slots[s];
    if (slot.attachment.empty()) continue;
    auto found = data->attachments[s].find(slot.attachment);
    if (found == data->attachments[s].end()) continue;
    const spine::RegionAttachment& attachment = found->second;
    const spine::AtlasRegion* region = atlas->findRegion(attachment.path);
    if (!region || region->page < 0 || static_cast<std::size_t>(region->page) >= pages.size()) continue;
    Texture* texture = pages[static_cast<std::size_t>(region->page)].get();
    if (!texture) continue;

    // The packed picture inside the attachment's box: stripped borders are
    // put back as empty space, so the visible part lands where it was drawn.
    float ow = region->originalWidth, oh = region->originalHeight;
    if (ow <= 0 || oh <= 0) continue;
    // Example: an original of 100x100 with a 60x80 region at offset (10, 5), in a 50x50 box at
    // scale 1, has 0.5 units per pixel. Left is -25 + 5 = -20, right is 10, bottom is -22.5 and
    // top is 17.5.
    float perPixelX = attachment.width / ow * attachment.scaleX;
    float perPixelY = attachment.height / oh * attachment.scaleY;
    float left = -attachment.width / 2 * attachment.scaleX + region->offsetX * perPixelX;
    float bottom = -attachment.height / 2 * attachment.scaleY + region->offsetY * perPixelY;
    float right = left + region->width * perPixelX;
    float top = bottom + region->height * perPixelY;
    // Applied from right to left: attachment, bone, node. The attachment's scale is already in the
    // corners above, so 1 is passed here to avoid applying it twice.
    Affine place = transform * world[static_cast<std::size_t>(slot.bone)] *
                   localTransform(attachment.x, attachment.y, attachment.rotation, 1, 1);
    Vec2 corners[4] = {place.apply(Vec2(left, bottom)), place.apply(Vec2(right, bottom)),
                       place.apply(Vec2(right, top)), place.apply(Vec2(left, top))};

    // Texture corners of the region in the page, bottom-left first; a region
    // turned counter-clockwise in the page starts further round.
    float pageWidth = static_cast<float>(atlas->pages[static_cast<std::size_t>(region->page)].width);
    float pageHeight = static_cast<float>(atlas->pages[static_cast<std::size_t>(region->page)].height);
    if (pageWidth <= 0) pageWidth = static_cast<float>(texture->width());
    if (pageHeight <= 0) pageHeight = static_cast<float>(texture->height());
    if (pageWidth <= 0 || pageHeight <= 0) continue;
    // Region width and height describe the upright picture. Turned by a quarter, a 60x80 region
    // covers 80x60 in the page.
    bool sideways = region->degrees == 90 || region->degrees == 270;
    float packedW = sideways ? region->height : region->width;
    float packedH = sideways ? region->width : region->height;
    float u0 = region->x / pageWidth, v0 = region->y / pageHeight;
    float u1 = (region->x + packedW) / pageWidth, v1 = (region->y + packedH) / pageHeight;
    // v grows down the page, so the bottom corners take v1, the larger value.
    const float pageU[4] = {u0, u1, u1, u0}, pageV[4] = {v1, v1, v0, v0};
    int turn = region->degrees / 90;

    Color4B tint = multiply(multiply(slot.color, attachment.color), nodeTint);
    // Skipped before the batch test below, so an invisible slot does not split a batch.
    if (tint.a == 0) continue;
    // Indices are 16 bits wide and count from the start of a batch. A batch stops at 65532
    // vertices, which makes 65531 the highest index.
    if (!indices.empty() && (texture != batchTexture || slot.blend != batchBlend || vertices.size() + 4 > 65535))
      flush();
    batchTexture = texture;
    batchBlend = slot.blend;
    auto base = static_cast<std::uint16_t>(vertices.size());
    for (int k = 0; k < 4; ++k) {
      // At 90 degrees turn is 1, so the picture's bottom-left corner reads the page rectangle's
      // bottom-right one, and so on round.
      int corner = (k + turn) % 4;
      vertices.push_back({corners[k].x, corners[k].y, pageU[corner], pageV[corner], tint});
    }
    // Two triangles share the diagonal from corner 0 to corner 2. The second quad of a batch has
    // base 4 and adds 4, 5, 6, 4, 6, 7.
    for (std::uint16_t k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + k));
  }
  flush();
}

}  // namespace engine
