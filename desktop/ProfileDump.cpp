// The runner's view of the stored profile: every entry decoded as the game
// would read it, or null when nothing is stored. Reading here writes nothing
// (the game's own first read of a prop count stores defaults; this does not).

#include <cstdint>

#include "desktop/Dump.h"
#include "engine/storage/KeyValueStore.h"
#include "profile/MyStringTransform.h"

namespace desktop {
namespace {

struct Entry {
  const char* name;
  bool isUnsigned;
};

// Every profile entry, in the profile's order.
constexpr Entry kEntries[] = {
    {"Diamond", false},  {"BombNumber", false}, {"PaintNumber", false}, {"RainbowNumber", false},
    {"HighScore", true}, {"Score", true},       {"PointScore", true},   {"Leavel", true},
    {"Continue", false}, {"Day", false},        {"Month", false},       {"Year", false},
    {"DZP_INITED", false},
};

Json storeSection() {
  engine::KeyValueStore& store = engine::KeyValueStore::shared();
  Json out = Json::object();
  for (const Entry& entry : kEntries) {
    auto stored = store.find(MyStringTransform::storedKeyFor(entry.name));
    if (!stored || stored->empty()) {
      out[entry.name] = nullptr;
      continue;
    }
    int value = MyStringTransform::decodeStoredValue(*stored);
    if (entry.isUnsigned) {
      out[entry.name] = static_cast<std::uint32_t>(value);
    } else {
      out[entry.name] = value;
    }
  }
  auto sound = store.find("Sound");
  out["Sound"] = sound ? Json(*sound == "true") : Json();
  return out;
}

[[maybe_unused]] const bool registered = addDumpSection("store", [](Json& dump) { dump["store"] = storeSection(); });

}  // namespace
}  // namespace desktop
