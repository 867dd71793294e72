#pragma once
// A skeleton animated in Spine's JSON format, drawn from its texture atlas.
//
// - Supported: bones, slots in draw order, the default skin's region
//   attachments, and rotate / translate / scale timelines of bones with linear
//   interpolation (see src/media/SkeletonData.h for the exact subset).
// - The skeleton's origin is the node's position; skeleton units are design
//   units times the load scale; y up. The node's content size stays zero.
// - Animations play on numbered tracks (any number from 0 up). Every frame
//   the pose starts from the setup pose and the tracks are applied in
//   ascending order, so a higher track wins on the bones it keys. A looping
//   animation wraps; a non-looping one holds its last pose.
// - A missing or malformed skeleton or atlas gives one log line and an empty
//   node that draws nothing and ignores setAnimation. Files are read once and
//   shared by every node made from them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class Texture;

namespace spine {
struct Atlas;
struct SkeletonData;
}  // namespace spine

class SkeletonAnimation : public Node {
 public:
  // Auto-released. scale 0 (or anything not positive) means the default, 1.
  static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJson, const std::string& atlasFile,
                                               float scale = 1.0f);
  ~SkeletonAnimation() override;

  // Asks for a skeleton a screen may show soon to be read ahead, while the
  // screen rests (readNextPrefetch), instead of in the frame that first
  // shows it. Asking again for one read or asked already does nothing.
  static void prefetch(const std::string& skeletonJson, const std::string& atlasFile, float scale = 1.0f);
  // Whether a skeleton asked for ahead is still to be read.
  static bool prefetchWaiting();
  // Reads the next skeleton asked for ahead whose two files `readable`
  // (given their full paths) says can be read now without waiting; false when
  // none could be. A missing or malformed one is read (and reported) as
  // createWithJsonFile would.
  static bool readNextPrefetch(const std::function<bool(const std::string&)>& readable);

  // Starts `name` on a track from its beginning, replacing what the track
  // played. false (with a log line) for an unknown name or a negative track.
  bool setAnimation(int trackIndex, const std::string& name, bool loop);
  void clearTrack(int trackIndex);
  // "" when the track plays nothing.
  std::string getCurrentAnimationName(int trackIndex) const;
  // Seconds; 0 for an unknown animation.
  float getAnimationDuration(const std::string& name) const;
  // True when loading failed: the node is empty.
  bool isEmpty() const { return !data; }

  // A bone's pose after the tracks were applied (skeleton space, y up,
  // degrees counter-clockwise); nothing for an unknown bone.
  struct BonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  };
  std::optional<BonePose> getBonePose(const std::string& bone);
  // Maps the bone's space to the skeleton's (the node's) space.
  std::optional<Affine> getBoneWorldTransform(const std::string& bone);

  // Advances every track by dt seconds.
  void update(float dt) override;
  void draw(Renderer& renderer, const Affine& transform, std::uint8_t drawnOpacity) override;

 protected:
  SkeletonAnimation() = default;

 private:
  struct Track {
    int animation = -1;  // index into the skeleton's animations
    float time = 0;
    bool loop = false;
  };

  void applyPose();
  // Poses and draws the node once, into nothing.
  static void rehearse(SkeletonAnimation& node);

  std::shared_ptr<const spine::SkeletonData> data;
  std::shared_ptr<const spine::Atlas> atlas;
  std::vector<RefPtr<Texture>> pages;  // one per atlas page; null when its picture is missing
  std::map<int, Track> tracks;         // ascending track numbers
  std::vector<BonePose> pose;
  std::vector<Affine> world;
  bool poseStale = true;
  std::vector<Vertex> vertices;  // reused by every draw
  std::vector<std::uint16_t> indices;
};

}  // namespace engine
