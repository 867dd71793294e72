// The dump's view of what the game keeps: "store", each profile entry decoded,
// or null when nothing is stored; "Sound" as stored. (What the game asked the
// audio engine for is desktop/AudioRecorder's section.)
//
// Reading goes round the profile's getters, which would write the prop-count
// default: a dump never changes the store.

#include <cstdint>

#include "desktop/Dump.h"
#include "engine/storage/KeyValueStore.h"
#include "profile/MyStringTransform.h"

namespace desktop {
namespace {

struct ProfileEntry {
  const char* name;
  bool isUnsigned;  // read by callers as unsigned 32-bit
};

// The profile's entries, in the order the profile lists them.
const ProfileEntry profileEntries[] = {
    {"Diamond", false},   {"BombNumber", false}, {"PaintNumber", false}, {"RainbowNumber", false},
    {"HighScore", true},  {"Score", true},       {"PointScore", true},   {"Leavel", true},
    {"Continue", false},  {"Day", false},        {"Month", false},       {"Year", false},
    {"DZP_INITED", false},
};

Json storedEntry(const ProfileEntry& entry) {
  auto stored = engine::KeyValueStore::shared().find(MyStringTransform::storedKeyFor(entry.name));
  // An entry holding the empty text is a missing one to the profile.
  if (!stored || stored->empty()) return nullptr;
  int value = MyStringTransform::decodeStoredValue(*stored);
  if (entry.isUnsigned) return static_cast<std::uint32_t>(value);
  return value;
}

// true / false as stored; a damaged switch shows its text so it can be seen.
Json storedSoundSwitch() {
  auto stored = engine::KeyValueStore::shared().find("Sound");
  if (!stored) return nullptr;
  if (*stored == "true") return true;
  if (*stored == "false") return false;
  return *stored;
}

[[maybe_unused]] const bool storeRegistered = addDumpSection([](Json& dump) {
  Json store = Json::object();
  for (const ProfileEntry& entry : profileEntries) store[entry.name] = storedEntry(entry);
  store["Sound"] = storedSoundSwitch();
  dump["store"] = store;
});

}  // namespace
}  // namespace desktop
