/*
 * Turns skeleton JSON into SkeletonData and samples its timelines at a given time.
 * parseSkeletonJson checks size and nesting, then reads bones, slots, skins and animations in that
 * order, because later parts refer to earlier ones by index. Optional values that are missing or
 * of the wrong type fall back to defaults, while broken structure throws Malformed, which
 * parseSkeletonJson turns into an error text and an empty result. Lengths are multiplied by the
 * scale as they are read, so users of the data need not know it.
 */
#include "media/SkeletonData.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/CheckedNumber.h"

namespace engine::spine {
namespace {

using json = nlohmann::json;

// Bounds against hostile files, far above anything a real skeleton holds.
constexpr int kMaxDepth = 32;
// Bone and slot counts are checked before the entries are read, which also bounds the linear name
// searches made for them.
constexpr std::size_t kMaxBones = 1000;
constexpr std::size_t kMaxSlots = 1000;
// Applies to one timeline, not to the whole file.
constexpr std::size_t kMaxKeys = 100000;
// Caps key times and durations alike, so the two stay consistent: a key at 5000 is moved to 3600,
// and the duration ends there as well.
constexpr float kMaxTime = 3600;

// Thrown by the readers below to abandon the whole file from any level. parseSkeletonJson catches
// it, so it does not reach callers.
struct Malformed {
  std::string why;
};

// Never throws for a missing key or a wrong type: a string such as "12" counts as absent and gives
// the fallback.
float number(const json& object, const char* key, float fallback) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return fallback;
  return floatOr(it->get<double>(), fallback);
}

std::string text(const json& object, const char* key, const std::string& fallback = "") {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// "RRGGBBAA" (alpha optional); opaque white when absent or malformed.
Color4B color(const json& object, const char* key) {
  std::string hex = text(object, key);
  if (hex.size() != 8 && hex.size() != 6) return {};
  // Starts opaque white so that six digits leave alpha at 255: "FF8000" becomes 255, 128, 0, 255.
  unsigned channels[4] = {255, 255, 255, 255};
  for (std::size_t i = 0; i < hex.size() / 2; ++i) {
    char* end = nullptr;
    std::string pair = hex.substr(i * 2, 2);
    unsigned long value = std::strtoul(pair.c_str(), &end, 16);
    // strtoul stops at the first character that is not a hex digit. For "G0" end stays at the G,
    // and the whole colour is given up rather than one channel.
    if (*end != '\0') return {};
    channels[i] = static_cast<unsigned>(value);
  }
  return {static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
          static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3])};
}

BlendMode blend(const std::string& name) {
  if (name == "additive") return BlendMode::Additive;
  return BlendMode::Alpha;  // normal, and the multiply and screen modes we have no renderer for
}

// Gives a null value instead of failing, so lookups can be chained without checks between them.
// The null is static because a reference to it is returned; other results refer into object and
// live as long as it does.
const json& member(const json& object, const char* key) {
  static const json kNull;
  if (!object.is_object()) return kNull;
  auto it = object.find(key);
  return it == object.end() ? kNull : *it;
}

void readBones(const json& root, float scale, SkeletonData& data) {
  const json& bones = member(root, "bones");
  if (!bones.is_array() || bones.empty()) throw Malformed{"no bones"};
  if (bones.size() > kMaxBones) throw Malformed{"too many bones"};
  for (const json& entry : bones) {
    BoneData bone;
    bone.name = text(entry, "name");
    if (bone.name.empty()) throw Malformed{"a bone without a name"};
    std::string parent = text(entry, "parent");
    if (!parent.empty()) {
      // The search covers just the bones read so far, so a parent has to be listed before its
      // children. That gives a parent a lower index than its child and rules out cycles, which the
      // single pass in SkeletonAnimation::applyPose relies on.
      bone.parent = data.findBone(parent);
      if (bone.parent < 0) throw Malformed{"bone '" + bone.name + "' names unknown parent '" + parent + "'"};
    } else if (!data.bones.empty()) {
      throw Malformed{"bone '" + bone.name + "' has no parent but is not the root"};
    }
    // Positions are lengths and take the file scale: x 40 at scale 0.5 is stored as 20. Rotation
    // and the scale factors do not depend on it.
    bone.x = number(entry, "x", 0) * scale;
    bone.y = number(entry, "y", 0) * scale;
    bone.rotation = number(entry, "rotation", 0);
    bone.scaleX = number(entry, "scaleX", 1);
    bone.scaleY = number(entry, "scaleY", 1);
    data.bones.push_back(bone);
  }
}

void readSlots(const json& root, SkeletonData& data) {
  const json& slots = member(root, "slots");
  // A skeleton without slots is valid and simply has nothing to draw.
  if (slots.is_null()) return;
  if (!slots.is_array()) throw Malformed{"slots is not a list"};
  if (slots.size() > kMaxSlots) throw Malformed{"too many slots"};
  for (const json& entry : slots) {
    SlotData slot;
    slot.name = text(entry, "name");
    std::string bone = text(entry, "bone");
    slot.bone = data.findBone(bone);
    // After this check slot.bone is a valid index, which lets draw use it on the world matrices
    // without testing it.
    if (slot.name.empty() || slot.bone < 0) throw Malformed{"slot '" + slot.name + "' names unknown bone '" + bone + "'"};
    slot.attachment = text(entry, "attachment");
    slot.color = color(entry, "color");
    slot.blend = blend(text(entry, "blend", "normal"));
    data.slots.push_back(slot);
  }
}

// slot name -> { attachment name -> attachment }
void readSkinAttachments(const json& skin, float scale, SkeletonData& data) {
  if (!skin.is_object()) return;
  // Walks the known slots rather than the skin's entries, so entries for a slot that does not
  // exist are ignored.
  for (std::size_t s = 0; s < data.slots.size(); ++s) {
    const json& entries = member(skin, data.slots[s].name.c_str());
    if (!entries.is_object()) continue;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      const json& a = it.value();
      std::string type = text(a, "type", "region");
      if (!a.is_object() || type != "region") continue;  // meshes, bounding boxes, ...: not drawn here
      RegionAttachment attachment;
      // The atlas region is named by "path", else by "name", else by the entry's key: an entry
      // "head" with neither field uses the region "head".
      attachment.path = text(a, "path", text(a, "name", it.key()));
      attachment.x = number(a, "x", 0) * scale;
      attachment.y = number(a, "y", 0) * scale;
      attachment.rotation = number(a, "rotation", 0);
      attachment.width = number(a, "width", 32) * scale;
      attachment.height = number(a, "height", 32) * scale;
      attachment.scaleX = number(a, "scaleX", 1);
      attachment.scaleY = number(a, "scaleY", 1);
      attachment.color = color(a, "color");
      // Stored under the entry's key, not under the path, since that key is what a slot's
      // attachment field refers to.
      data.attachments[s][it.key()] = attachment;
    }
  }
}

void readSkins(const json& root, float scale, SkeletonData& data) {
  // Done before looking at the skins, so that attachments has one map per slot even when the file
  // has no skins. Drawing indexes it by slot number.
  data.attachments.assign(data.slots.size(), {});
  const json& skins = member(root, "skins");
  if (skins.is_object()) {  // { "default": { slot: { name: attachment } } }
    // The conditional yields a temporary copy, which the reference keeps alive to the end of this
    // block. Without a "default" skin the first by key order is taken, and with no skins at all a
    // null that reads as no attachments.
    const json& chosen = skins.contains("default") ? skins["default"] : (skins.empty() ? json() : skins.begin().value());
    readSkinAttachments(chosen, scale, data);
  } else if (skins.is_array()) {  // [ { "name": "default", "attachments": { ... } } ]
    const json* chosen = nullptr;
    // The loop runs to the end, so among several skins named "default" the last one counts.
    for (const json& skin : skins)
      if (text(skin, "name") == "default") chosen = &skin;
    if (!chosen && !skins.empty()) chosen = &skins.front();
    if (chosen) readSkinAttachments(member(*chosen, "attachments"), scale, data);
  } else if (!skins.is_null()) {
    throw Malformed{"skins is neither an object nor a list"};
  }
}

// The latest "time" among the keys of any timeline of an animation.
float latestKeyTime(const json& value, int depth) {
  // A bone timeline's key list sits at depth 3: animation, "bones", the bone, then "rotate" or
  // another kind. The limit leaves room for one level more and keeps the recursion short.
  if (depth > 4) return 0;
  float latest = 0;
  if (value.is_array()) {
    for (const json& item : value) {
      latest = std::max(latest, number(item, "time", 0));
      if (item.is_object() || item.is_array()) latest = std::max(latest, latestKeyTime(item, depth + 1));
    }
  } else if (value.is_object()) {
    for (const json& item : value)
      if (item.is_object() || item.is_array()) latest = std::max(latest, latestKeyTime(item, depth + 1));
  }
  return std::min(latest, kMaxTime);
}

// A missing timeline arrives as null and comes back with no keys; readAnimations then drops it.
BoneTimeline readTimeline(const json& keys, int bone, BoneTimeline::Kind kind, float scale) {
  BoneTimeline timeline;
  timeline.bone = bone;
  timeline.kind = kind;
  if (!keys.is_array()) return timeline;
  if (keys.size() > kMaxKeys) throw Malformed{"a timeline with too many keys"};
  // A missing component must leave the bone unchanged. Scale keys are multiplied onto the setup
  // pose, so theirs is 1; translations are added, so theirs is 0.
  float fallback = kind == BoneTimeline::Kind::Scale ? 1.0f : 0.0f;
  for (const json& key : keys) {
    if (!key.is_object()) throw Malformed{"a timeline key that is not an object"};
    Keyframe frame;
    frame.time = std::clamp(number(key, "time", 0), 0.0f, kMaxTime);
    if (kind == BoneTimeline::Kind::Rotate) {
      // Accepts the angle under "angle" or, failing that, under "value"; with neither it is 0, the
      // setup rotation.
      frame.a = number(key, "angle", number(key, "value", 0));
    } else {
      // Translation keys are lengths and take the file scale, while scale keys are plain factors
      // and must not.
      float lengths = kind == BoneTimeline::Kind::Translate ? scale : 1.0f;
      frame.a = number(key, "x", fallback) * lengths;
      frame.b = number(key, "y", fallback) * lengths;
    }
    timeline.keys.push_back(frame);
  }
  // sampleTimeline searches by halves and needs ascending times. The stable sort keeps keys of
  // equal time in file order, so at that moment the value jumps to the later one.
  std::stable_sort(timeline.keys.begin(), timeline.keys.end(),
                   [](const Keyframe& l, const Keyframe& r) { return l.time < r.time; });
  return timeline;
}

void readAnimations(const json& root, float scale, SkeletonData& data) {
  const json& animations = member(root, "animations");
  if (animations.is_null()) return;
  if (!animations.is_object()) throw Malformed{"animations is not an object"};
  // JSON objects are walked in key order here, so the animations end up sorted by name, not in the
  // order of the file.
  for (auto it = animations.begin(); it != animations.end(); ++it) {
    Animation animation;
    animation.name = it.key();
    // Takes in every kind of timeline, including those not read below. If the bone keys end at 1
    // and another timeline ends at 1.5, the duration is 1.5 and the bones hold their last values
    // for the rest.
    animation.duration = latestKeyTime(it.value(), 0);
    const json& bones = member(it.value(), "bones");
    if (bones.is_object()) {
      for (auto b = bones.begin(); b != bones.end(); ++b) {
        int bone = data.findBone(b.key());
        if (bone < 0) continue;  // a timeline for a bone that is not there moves nothing
        static const std::pair<const char*, BoneTimeline::Kind> kKinds[] = {
            {"rotate", BoneTimeline::Kind::Rotate},
            {"translate", BoneTimeline::Kind::Translate},
            {"scale", BoneTimeline::Kind::Scale}};
        for (auto [name, kind] : kKinds) {
          BoneTimeline timeline = readTimeline(member(b.value(), name), bone, kind, scale);
          if (!timeline.keys.empty()) animation.timelines.push_back(std::move(timeline));
        }
      }
    }
    data.animations.push_back(std::move(animation));
  }
}

}  // namespace

// Linear search; the first of several equal names wins, and -1 means not found. While readBones is
// running it sees just the bones added so far.
int SkeletonData::findBone(const std::string& name) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == name) return static_cast<int>(i);
  return -1;
}

// The pointer refers into the animations vector, so it is valid as long as this data exists and
// that vector is not changed.
const Animation* SkeletonData::findAnimation(const std::string& name) const {
  for (const Animation& animation : animations)
    if (animation.name == name) return &animation;
  return nullptr;
}

// Returns the complete data or nothing. On failure the reason goes to error, which may be null.
std::optional<SkeletonData> parseSkeletonJson(const std::string& source, float scale, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<SkeletonData> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (source.size() > kLargestSkeletonFile) return fail("file too large for a skeleton");
  bool tooDeep = false;
  // The callback refuses values once the depth limit is passed, so nothing further is kept from
  // the rest of the text. The final false turns off exceptions, and a syntax error shows up as a
  // discarded value instead.
  json root = json::parse(
      source,
      [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;
      },
      false);
  // Tested first, because refused values also leave the root discarded or incomplete and would be
  // reported as a different error.
  if (tooDeep) return fail("nested deeper than any skeleton");
  if (root.is_discarded()) return fail("not valid JSON");
  if (!root.is_object()) return fail("not a JSON object");
  try {
    SkeletonData data;
    readBones(root, scale, data);
    readSlots(root, data);
    readSkins(root, scale, data);
    readAnimations(root, scale, data);
    return data;
  } catch (const Malformed& problem) {
    return fail(problem.why);
  } catch (const json::exception& problem) {
    return fail(std::string("unexpected JSON shape: ") + problem.what());
  }
}

// Returns false before the first key and leaves a and b untouched, so the bone keeps its setup
// value. From the last key on, that key's values hold.
bool sampleTimeline(const BoneTimeline& timeline, float time, float& a, float& b) {
  const std::vector<Keyframe>& keys = timeline.keys;
  if (keys.empty() || time < keys.front().time) return false;
  if (time >= keys.back().time) {
    a = keys.back().a;
    b = keys.back().b;
    return true;
  }
  // Finds the first key later than time. The two checks above guarantee that it exists and has a
  // key before it, so next - 1 is valid.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& after = *next;
  const Keyframe& before = *(next - 1);
  float span = after.time - before.time;
  float t = span > 0 ? (time - before.time) / span : 1.0f;
  // Linear between the two keys: with 0 at time 0 and 90 at time 1, time 0.25 gives 22.5.
  a = before.a + (after.a - before.a) * t;
  b = before.b + (after.b - before.b) * t;
  return true;
}

}  // namespace engine::spine
