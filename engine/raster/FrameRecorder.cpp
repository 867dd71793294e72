#include "engine/raster/FrameRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace engine::raster {
namespace {

// More rectangles than this cost more in per-rectangle overhead than they save
// (measured on a phone-sized page while bursts fly: 8 left most of the sparks
// merged into boxes several times their size).
constexpr std::size_t kMostDamageRects = 32;
// Two rectangles whose union wastes at most this many pixels are painted as one.
constexpr long kMergeSlack = 64 * 64;
// Above this share of the target, one full repaint is cheaper than pieces.
constexpr double kFullRepaintShare = 0.6;

// Commands are hashed and compared byte for byte, so no padding may hide in them.
static_assert(sizeof(Corner) == 4 * sizeof(float) + 4, "Corner must have no padding");

bool isEmpty(const PixelRect& r) { return r.width <= 0 || r.height <= 0; }

long area(const PixelRect& r) { return static_cast<long>(r.width) * r.height; }

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// The shared part of two rectangles; false when they share no pixel.
bool intersect(const PixelRect& a, const PixelRect& b, PixelRect* out) {
  if (isEmpty(a) || isEmpty(b)) return false;
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  *out = PixelRect{x0, y0, x1 - x0, y1 - y0};
  return x1 > x0 && y1 > y0;
}

std::uint64_t mix(std::uint64_t hash, const void* data, std::size_t size) {
  // FNV-1a, eight bytes at a time: plenty to tell frames apart, and a match
  // is confirmed byte for byte anyway.
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    hash = (hash ^ word) * 0x100000001b3ull;
  }
  for (; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

void keepQuarterTurnsTurned(Corner* corners, const std::uint16_t* indices, std::size_t indexCount) {
  for (std::size_t t = 0; t + 2 < indexCount; t += 3) {
    bool turned = false;
    for (int e = 0; e < 3 && !turned; ++e) {
      const Corner& p = corners[indices[t + e]];
      const Corner& q = corners[indices[t + (e + 1) % 3]];
      turned = (p.x == q.x && p.u != q.u) || (p.y == q.y && p.v != q.v);
    }
    if (turned) corners[indices[t]].x += 1.0f / 256;
  }
}

// Four corners of one colour forming an upright rectangle in two triangles,
// with the picture upright too (u along x, v along y, either direction).
bool asRectangle(const Corner* c, std::size_t cornerCount, const std::uint16_t* indices, std::size_t indexCount,
                 Rectangle* out) {
  if (cornerCount != 4 || indexCount != 6) return false;
  float left = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
  float right = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float top = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
  float bottom = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  int cornersSeen = 0;
  float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
  bool uLeftSet = false, uRightSet = false, vTopSet = false, vBottomSet = false;
  auto agree = [](float& slot, bool& set, float value) {
    if (set) return slot == value;
    slot = value;
    set = true;
    return true;
  };
  for (int i = 0; i < 4; ++i) {
    const Corner& k = c[i];
    if (k.r != c[0].r || k.g != c[0].g || k.b != c[0].b || k.a != c[0].a) return false;
    bool isLeft = k.x == left, isTop = k.y == top;
    if (!isLeft && k.x != right) return false;
    if (!isTop && k.y != bottom) return false;
    cornersSeen |= 1 << ((isLeft ? 0 : 1) + (isTop ? 0 : 2));
    if (!(isLeft ? agree(uLeft, uLeftSet, k.u) : agree(uRight, uRightSet, k.u))) return false;
    if (!(isTop ? agree(vTop, vTopSet, k.v) : agree(vBottom, vBottomSet, k.v))) return false;
  }
  if (cornersSeen != 0xF || left == right || top == bottom) return false;
  // The two triangles must share a diagonal, so together they cover the rectangle once.
  int shared = 0, sharedMask = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 3; j < 6; ++j) {
      if (indices[i] == indices[j] && !(sharedMask & (1 << indices[i]))) {
        sharedMask |= 1 << indices[i];
        ++shared;
      }
    }
  }
  if (shared != 2) return false;
  int a = -1, b = -1;
  for (int i = 0; i < 4; ++i) {
    if (sharedMask & (1 << i)) (a < 0 ? a : b) = i;
  }
  if (c[a].x == c[b].x || c[a].y == c[b].y) return false;
  for (int i = 0; i < 3; ++i) {
    if (indices[i] == indices[(i + 1) % 3]) return false;
    if (indices[3 + i] == indices[3 + (i + 1) % 3]) return false;
  }
  *out = Rectangle{left, top, right, bottom, uLeft, vTop, uRight, vBottom, c[0].r, c[0].g, c[0].b, c[0].a};
  return true;
}

Blend blendFor(BlendMode mode, bool opaque, bool blendsPremultiplied) {
  switch (mode) {
    case BlendMode::Additive: return Blend::Additive;
    case BlendMode::Premultiplied:
      if (blendsPremultiplied) return Blend::Premultiplied;
      return Blend::Alpha;
    case BlendMode::Alpha: break;
  }
  // Blending an opaque picture changes nothing, and a plain copy is several
  // times faster (the full-screen backgrounds above all).
  return opaque ? Blend::Copy : Blend::Alpha;
}

// The target pixels a shape spanning these corner coordinates can touch, with
// one pixel of margin (edge pixels a triangle only grazes still count); false
// when a coordinate is not a finite number.
bool pixelBounds(float minX, float minY, float maxX, float maxY, PixelRect* out) {
  if (!(minX <= maxX && minY <= maxY && std::isfinite(minX + minY + maxX + maxY))) return false;
  // Both ends of both sides are clamped: a corner far off either edge (a
  // particle flung at 3e38 units a second) would not fit an int.
  auto within = [](float v) { return std::clamp(v, -1e6f, 1e6f); };
  out->x = static_cast<int>(std::floor(within(minX))) - 1;
  out->y = static_cast<int>(std::floor(within(minY))) - 1;
  out->width = static_cast<int>(std::ceil(within(maxX))) + 2 - out->x;
  out->height = static_cast<int>(std::ceil(within(maxY))) + 2 - out->y;
  return true;
}

bool sameCommand(const RecordedFrame& a, const DrawCommand& x, const RecordedFrame& b, const DrawCommand& y) {
  return x.hash == y.hash && x.textureSerial == y.textureSerial && x.blend == y.blend &&
         x.cornerCount == y.cornerCount && x.indexCount == y.indexCount &&
         std::memcmp(a.corners.data() + x.firstCorner, b.corners.data() + y.firstCorner,
                     x.cornerCount * sizeof(Corner)) == 0 &&
         std::memcmp(a.indices.data() + x.firstIndex, b.indices.data() + y.firstIndex,
                     x.indexCount * sizeof(int)) == 0;
}

}  // namespace

void FrameRecorder::begin(const FrameFit& fit, int targetWidth, int targetHeight, bool full) {
  PixelRect target{0, 0, std::max(targetWidth, 0), std::max(targetHeight, 0)};
  bool moved = target != targetRect || fit.picture != frameFit.picture || fit.pixelsPerUnit != frameFit.pixelsPerUnit;
  frameFit = fit;
  targetRect = target;
  fullFrame = full || moved;
  current.clear();
  uploadCount = 0;
}

void FrameRecorder::record(TextureCopier& copier, Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                           const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) {
  indexCount -= indexCount % 3;
  if (!vertices || !indices || vertexCount == 0 || indexCount == 0 || frameFit.picture.width == 0) return;
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertexCount) return;  // a broken mesh draws nothing rather than read past its end
  }

  DrawCommand command;
  bool opaqueTexture = true;
  if (texture) {
    bool uploaded = false;
    TextureCopy* copy = copier.copyOf(*texture, uploaded);
    uploadCount += uploaded;
    if (!copy) return;
    command.texture = texture;
    command.copy = copy;
    command.textureSerial = copy->serial;
    opaqueTexture = copy->opaque;
  }

  command.firstCorner = static_cast<std::uint32_t>(current.corners.size());
  command.cornerCount = static_cast<std::uint32_t>(vertexCount);
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  bool opaqueVertices = true;
  for (std::size_t i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    Vec2 p = frameFit.designToTarget(Vec2(v.x, v.y));
    current.corners.push_back(Corner{p.x, p.y, v.u, v.v, v.color.r, v.color.g, v.color.b, v.color.a});
    opaqueVertices = opaqueVertices && v.color.a == 255;
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  PixelRect bounds;
  if (!pixelBounds(minX, minY, maxX, maxY, &bounds) || !intersect(bounds, targetRect, &command.bounds)) {
    current.corners.resize(command.firstCorner);  // off the target: nothing to draw
    return;
  }

  Corner* recorded = current.corners.data() + command.firstCorner;
  if (shapes == Shapes::FindRectangles) {
    command.isRectangle = asRectangle(recorded, vertexCount, indices, indexCount, &command.rectangle);
  } else if (shapes == Shapes::KeepQuarterTurns && texture) {
    keepQuarterTurnsTurned(recorded, indices, indexCount);
  }

  command.firstIndex = static_cast<std::uint32_t>(current.indices.size());
  command.indexCount = static_cast<std::uint32_t>(indexCount);
  current.indices.insert(current.indices.end(), indices, indices + indexCount);
  command.blend = blendFor(blend, opaqueTexture && opaqueVertices, blendsPremultiplied);

  std::uint64_t hash = 0xcbf29ce484222325ull;
  hash = mix(hash, &command.textureSerial, sizeof command.textureSerial);
  hash = mix(hash, &command.blend, sizeof command.blend);
  hash = mix(hash, recorded, vertexCount * sizeof(Corner));
  hash = mix(hash, current.indices.data() + command.firstIndex, indexCount * sizeof(int));
  command.hash = hash;
  current.commands.push_back(std::move(command));
}

void FrameRecorder::addDamage(PixelRect rect) {
  PixelRect clipped;
  if (!intersect(rect, targetRect, &clipped)) return;
  rect = clipped;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t k = 0; k < damage.size(); ++k) {
      PixelRect both = unite(damage[k], rect);
      if (area(both) <= area(damage[k]) + area(rect) + kMergeSlack) {
        rect = both;
        damage.erase(damage.begin() + static_cast<long>(k));
        merged = true;
        break;
      }
    }
  }
  if (damage.size() >= kMostDamageRects) {
    std::size_t best = 0;
    long bestGrowth = -1;
    for (std::size_t k = 0; k < damage.size(); ++k) {
      long growth = area(unite(damage[k], rect)) - area(damage[k]);
      if (bestGrowth < 0 || growth < bestGrowth) {
        best = k;
        bestGrowth = growth;
      }
    }
    rect = unite(damage[best], rect);
    damage.erase(damage.begin() + static_cast<long>(best));
  }
  damage.push_back(rect);
}

// A command may only match one later in the old frame than the last match.
void FrameRecorder::matchCommands() {
  const std::size_t oldCount = previous.commands.size();
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byHash(oldCount);
  for (std::uint32_t j = 0; j < oldCount; ++j) byHash[j] = {previous.commands[j].hash, j};
  std::sort(byHash.begin(), byHash.end());
  std::vector<bool> oldMatched(oldCount, false);
  std::unordered_map<std::uint64_t, std::size_t> cursor;

  long lastMatch = -1;
  for (const DrawCommand& command : current.commands) {
    auto found = cursor.find(command.hash);
    std::size_t pos = found != cursor.end()
                          ? found->second
                          : static_cast<std::size_t>(std::lower_bound(byHash.begin(), byHash.end(),
                                                                      std::make_pair(command.hash, 0u)) -
                                                     byHash.begin());
    // Candidates at or before the last match can never match again.
    while (pos < byHash.size() && byHash[pos].first == command.hash &&
           static_cast<long>(byHash[pos].second) <= lastMatch) {
      ++pos;
    }
    cursor[command.hash] = pos;
    bool matched = false;
    for (std::size_t p = pos; p < byHash.size() && byHash[p].first == command.hash; ++p) {
      if (sameCommand(current, command, previous, previous.commands[byHash[p].second])) {
        oldMatched[byHash[p].second] = true;
        lastMatch = byHash[p].second;
        cursor[command.hash] = p + 1;
        matched = true;
        break;
      }
    }
    if (!matched) addCommandDamage(current, command);
  }
  for (std::size_t j = 0; j < oldCount; ++j) {
    if (!oldMatched[j]) addCommandDamage(previous, previous.commands[j]);
  }
}

// A batch of many pictures in one command (a burst's particles, a skeleton's
// parts) changes as a whole, and its pictures cover far fewer pixels than the
// box around all of them: each quad's own box is damage.
void FrameRecorder::addCommandDamage(const RecordedFrame& frame, const DrawCommand& command) {
  constexpr std::uint32_t kQuad = 6;
  if (command.indexCount <= kQuad) {
    addDamage(command.bounds);
    return;
  }
  const Corner* corners = frame.corners.data() + command.firstCorner;
  const int* indices = frame.indices.data() + command.firstIndex;
  for (std::uint32_t first = 0; first < command.indexCount; first += kQuad) {
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (std::uint32_t i = first; i < std::min(first + kQuad, command.indexCount); ++i) {
      const Corner& c = corners[indices[i]];
      minX = std::min(minX, c.x);
      minY = std::min(minY, c.y);
      maxX = std::max(maxX, c.x);
      maxY = std::max(maxY, c.y);
    }
    PixelRect quad;
    // Recorded commands have finite corners only (record drops the others).
    if (!pixelBounds(minX, minY, maxX, maxY, &quad)) continue;
    addDamage(quad);
  }
}

void FrameRecorder::findDamage() {
  damage.clear();
  if (fullFrame) {
    if (!isEmpty(targetRect)) damage.push_back(targetRect);
    return;
  }
  matchCommands();
  long total = 0;
  for (const PixelRect& r : damage) total += area(r);
  if (total > kFullRepaintShare * area(targetRect)) damage.assign(1, targetRect);
}

void FrameRecorder::finish() {
  for (DrawCommand& command : current.commands) command.texture = RefPtr<Texture>();
  std::swap(previous, current);
  current.clear();
}

}  // namespace engine::raster
