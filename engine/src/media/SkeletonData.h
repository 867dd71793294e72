#pragma once
// The part of a Spine JSON skeleton the game's content uses. Internal to the
// engine.
//
// Read: bones (name, parent, x, y, rotation, scaleX, scaleY), slots (name,
// bone, setup attachment, colour, blend; draw order is slot order), the
// default skin's region attachments (in the older object form and the newer
// array form of "skins"), and the rotate, translate and scale timelines of
// bones, all interpolated linearly whatever their curve says. Other
// attachment types and timelines are skipped; they only count towards an
// animation's duration.
//
// Units: skeleton units times the load scale, y up; angles in degrees,
// counter-clockwise.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

namespace engine::spine {

struct BoneData {
  std::string name;
  int parent = -1;  // index into SkeletonData::bones, always an earlier bone
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct RegionAttachment {
  std::string path;  // the atlas region it shows
  float x = 0, y = 0, rotation = 0, width = 0, height = 0, scaleX = 1, scaleY = 1;
  Color4B color;
};

struct SlotData {
  std::string name;
  int bone = 0;
  std::string attachment;  // "" = nothing shown in the setup pose
  Color4B color;
  BlendMode blend = BlendMode::Alpha;
};

struct Keyframe {
  float time = 0;
  float a = 0, b = 0;  // rotate: a is the angle; translate and scale: a is x, b is y
};

struct BoneTimeline {
  enum class Kind { Rotate, Translate, Scale };
  int bone = 0;
  Kind kind = Kind::Rotate;
  std::vector<Keyframe> keys;  // sorted by time
};

struct Animation {
  std::string name;
  float duration = 0;  // the last key of any timeline, seconds
  std::vector<BoneTimeline> timelines;
};

struct SkeletonData {
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  // Default skin: per slot index, attachment name -> attachment.
  std::vector<std::map<std::string, RegionAttachment>> attachments;
  std::vector<Animation> animations;

  int findBone(const std::string& name) const;
  const Animation* findAnimation(const std::string& name) const;
};

// scale multiplies every length (positions, sizes, translations). Nothing,
// and *error set, when the text is not a usable skeleton.
// The largest skeleton file read: the game's own is under 8 KB, so anything
// past this is damage, refused before it is read into memory.
constexpr std::size_t kLargestSkeletonFile = 4 * 1024 * 1024;

std::optional<SkeletonData> parseSkeletonJson(const std::string& text, float scale, std::string* error = nullptr);

// The value of a timeline at `time` (between keys: linear; before the first
// key: false, the setup pose stands; after the last: the last key).
bool sampleTimeline(const BoneTimeline& timeline, float time, float& a, float& b);

}  // namespace engine::spine
