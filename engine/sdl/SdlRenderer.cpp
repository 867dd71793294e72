#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"

namespace engine::sdl {
namespace {

// More rectangles than this cost more in per-rectangle overhead than they save.
constexpr std::size_t kMostDamageRects = 8;
// Two rectangles whose union wastes at most this many pixels are painted as one.
constexpr long kMergeSlack = 64 * 64;
// Above this share of the target, one full repaint is cheaper than pieces.
constexpr double kFullRepaintShare = 0.6;

long area(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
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

// SDL's software renderer draws a pair of triangles whose corners form an
// upright rectangle as a plain rectangle copy, taking the picture's corners
// from two opposite vertices. A picture turned by a quarter (u running down
// the screen) then comes out unturned. Such triangles are moved off the exact
// rectangle by a sliver of a pixel, so SDL rasterises them as triangles.
void keepQuarterTurnsTurned(SDL_Vertex* vertices, const std::uint16_t* indices, std::size_t indexCount) {
  for (std::size_t t = 0; t + 2 < indexCount; t += 3) {
    bool turned = false;
    for (int e = 0; e < 3 && !turned; ++e) {
      const SDL_Vertex& p = vertices[indices[t + e]];
      const SDL_Vertex& q = vertices[indices[t + (e + 1) % 3]];
      turned = (p.position.x == q.position.x && p.tex_coord.x != q.tex_coord.x) ||
               (p.position.y == q.position.y && p.tex_coord.y != q.tex_coord.y);
    }
    if (turned) vertices[indices[t]].position.x += 1.0f / 256;
  }
}

bool isOpaque(const Image& image) {
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 255) return false;
  }
  return true;
}

// A texture's copy on one SDL renderer.
struct Copy {
  const void* owner = nullptr;
  std::weak_ptr<char> ownerLife;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  std::uint64_t version = 0;
  std::uint64_t serial = 0;  // unique per upload, so a new picture never compares equal to an old one
  bool opaque = false;

  void release() {
    // A renderer destroys its textures itself when it goes; only a live one may be asked.
    if (texture && !ownerLife.expired()) SDL_DestroyTexture(texture);
    texture = nullptr;
  }
};

// Kept in the texture's BackendData slot: one copy per renderer that drew it
// (the window's and, while a screenshot is taken, an off-screen one), so the
// two never evict each other.
class Uploads final : public Texture::BackendData {
 public:
  ~Uploads() override {
    for (Copy& copy : copies) copy.release();
  }

  Copy& copyFor(const void* owner, const std::shared_ptr<char>& life) {
    std::erase_if(copies, [](const Copy& c) { return c.ownerLife.expired(); });
    for (Copy& copy : copies) {
      if (copy.owner == owner && copy.ownerLife.lock() == life) return copy;
    }
    Copy& copy = copies.emplace_back();
    copy.owner = owner;
    copy.ownerLife = life;
    return copy;
  }

 private:
  std::vector<Copy> copies;
};

std::uint64_t nextUploadSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

}  // namespace

struct SdlRenderer::State {
  struct Command {
    RefPtr<Texture> texture;  // held until painted so its SDL copy stays valid
    SDL_Texture* sdlTexture = nullptr;
    std::uint64_t textureSerial = 0;  // 0 for untextured triangles
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    std::uint32_t firstVertex = 0, vertexCount = 0;
    std::uint32_t firstIndex = 0, indexCount = 0;
    SDL_Rect bounds{};
    std::uint64_t hash = 0;
  };
  struct Frame {
    std::vector<Command> commands;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;  // relative to the command's first vertex
    void clear() {
      commands.clear();
      vertices.clear();
      indices.clear();
    }
  };

  const Copy* prepare(Texture* texture);
  SDL_BlendMode modeFor(BlendMode blend, bool opaqueTexture, bool opaqueVertices) const;
  static bool sameCommand(const Frame& a, const Command& x, const Frame& b, const Command& y);
  void collectDamage();
  void addDamage(SDL_Rect rect);
  void paint(const SDL_Rect& region);

  SDL_Renderer* target = nullptr;
  std::shared_ptr<char> lifeToken = std::make_shared<char>(0);  // expires with the renderer
  bool software = false;
  bool premultipliedSupported = false;
  SDL_BlendMode premultipliedMode = SDL_BLENDMODE_BLEND;
  FrameFit fit;
  SDL_Rect targetRect{};
  bool fullFrame = true;
  Frame current, previous;
  std::vector<SDL_Rect> damage;
  std::vector<PixelRect> changed;
  std::vector<SDL_Vertex> batchVertices;
  std::vector<int> batchIndices;
  std::vector<std::uint32_t> converted;
  FrameStats stats;
};

SdlRenderer::SdlRenderer(SDL_Renderer* target) : state(std::make_unique<State>()) {
  State& s = *state;
  s.target = target;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(target, &info) == 0) s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  s.premultipliedMode = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                   SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                   SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  // The software renderer knows only SDL's fixed modes.
  if (SDL_Texture* probe = SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
    s.premultipliedSupported = SDL_SetTextureBlendMode(probe, s.premultipliedMode) == 0 &&
                               SDL_SetRenderDrawBlendMode(target, s.premultipliedMode) == 0;
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_DestroyTexture(probe);
  }
}

SdlRenderer::~SdlRenderer() = default;

float SdlRenderer::pixelsPerUnit() const { return state->fit.pixelsPerUnit; }
const SdlRenderer::FrameStats& SdlRenderer::lastFrameStats() const { return state->stats; }
bool SdlRenderer::isSoftware() const { return state->software; }
bool SdlRenderer::supportsPremultiplied() const { return state->premultipliedSupported; }

void SdlRenderer::beginFrame(const FrameFit& fit, int targetWidth, int targetHeight, bool full) {
  State& s = *state;
  SDL_Rect target{0, 0, std::max(targetWidth, 0), std::max(targetHeight, 0)};
  bool moved = !SDL_RectEquals(&target, &s.targetRect) || fit.picture != s.fit.picture ||
               fit.pixelsPerUnit != s.fit.pixelsPerUnit;
  s.fit = fit;
  s.targetRect = target;
  s.fullFrame = full || moved;
  s.current.clear();
  s.stats = FrameStats{};
}

const Copy* SdlRenderer::State::prepare(Texture* texture) {
  auto* uploads = dynamic_cast<Uploads*>(texture->backendData());
  if (!uploads) {
    texture->setBackendData(std::make_unique<Uploads>());
    uploads = static_cast<Uploads*>(texture->backendData());
  }
  Copy& copy = uploads->copyFor(this, lifeToken);
  if (copy.texture && copy.version == texture->version()) return &copy;

  const Image* image = texture->pixels();
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4) {
    return nullptr;
  }
  if (copy.texture && (copy.width != image->width || copy.height != image->height)) copy.release();
  if (!copy.texture) {
    copy.texture =
        SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image->width, image->height);
    if (!copy.texture) {
      log(LogLevel::Warning, "render", "cannot upload a %dx%d picture: %s", image->width, image->height,
          SDL_GetError());
      return nullptr;
    }
    copy.width = image->width;
    copy.height = image->height;
  }
  // Converted once here, so every later draw is a same-format blit.
  converted.resize(static_cast<std::size_t>(image->width) * image->height);
  SDL_ConvertPixels(image->width, image->height, SDL_PIXELFORMAT_RGBA32, image->rgba.data(), image->width * 4,
                    SDL_PIXELFORMAT_ARGB8888, converted.data(), image->width * 4);
  SDL_UpdateTexture(copy.texture, nullptr, converted.data(), image->width * 4);
  converted.clear();
  converted.shrink_to_fit();
  copy.version = texture->version();
  copy.serial = nextUploadSerial();
  copy.opaque = isOpaque(*image);
  ++stats.uploads;
  return &copy;
}

SDL_BlendMode SdlRenderer::State::modeFor(BlendMode blend, bool opaqueTexture, bool opaqueVertices) const {
  switch (blend) {
    case BlendMode::Additive: return SDL_BLENDMODE_ADD;
    case BlendMode::Premultiplied: return premultipliedSupported ? premultipliedMode : SDL_BLENDMODE_BLEND;
    case BlendMode::Alpha: break;
  }
  // Blending an opaque picture changes nothing, and a plain copy is several
  // times faster (the full-screen backgrounds above all).
  return opaqueTexture && opaqueVertices ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, std::size_t vertexCount,
                                const std::uint16_t* indices, std::size_t indexCount, BlendMode blend) {
  State& s = *state;
  indexCount -= indexCount % 3;
  if (!vertices || !indices || vertexCount == 0 || indexCount == 0 || s.fit.picture.width == 0) return;
  for (std::size_t i = 0; i < indexCount; ++i) {
    if (indices[i] >= vertexCount) return;  // a broken mesh draws nothing rather than read past its end
  }

  State::Command command;
  bool opaqueTexture = true;
  if (texture) {
    const Copy* copy = s.prepare(texture);
    if (!copy) return;
    command.texture = texture;
    command.sdlTexture = copy->texture;
    command.textureSerial = copy->serial;
    opaqueTexture = copy->opaque;
  }

  command.firstVertex = static_cast<std::uint32_t>(s.current.vertices.size());
  command.vertexCount = static_cast<std::uint32_t>(vertexCount);
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  bool opaqueVertices = true;
  for (std::size_t i = 0; i < vertexCount; ++i) {
    const Vertex& v = vertices[i];
    Vec2 p = s.fit.designToTarget(Vec2(v.x, v.y));
    SDL_Vertex out;
    out.position = SDL_FPoint{p.x, p.y};
    out.color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
    out.tex_coord = SDL_FPoint{v.u, v.v};
    opaqueVertices = opaqueVertices && v.color.a == 255;
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
    s.current.vertices.push_back(out);
  }
  // One pixel of margin: edge pixels a triangle only grazes still count.
  SDL_Rect bounds{};
  bool finite = minX <= maxX && minY <= maxY && std::isfinite(minX + minY + maxX + maxY);
  if (finite) {
    bounds.x = static_cast<int>(std::floor(std::max(minX, -1e6f))) - 1;
    bounds.y = static_cast<int>(std::floor(std::max(minY, -1e6f))) - 1;
    bounds.w = static_cast<int>(std::ceil(std::min(maxX, 1e6f))) + 2 - bounds.x;
    bounds.h = static_cast<int>(std::ceil(std::min(maxY, 1e6f))) + 2 - bounds.y;
  }
  if (!finite || !SDL_IntersectRect(&bounds, &s.targetRect, &command.bounds)) {
    s.current.vertices.resize(command.firstVertex);  // off the target: nothing to draw
    return;
  }

  if (s.software && texture) keepQuarterTurnsTurned(s.current.vertices.data() + command.firstVertex, indices, indexCount);

  command.firstIndex = static_cast<std::uint32_t>(s.current.indices.size());
  command.indexCount = static_cast<std::uint32_t>(indexCount);
  s.current.indices.insert(s.current.indices.end(), indices, indices + indexCount);
  command.mode = s.modeFor(blend, opaqueTexture, opaqueVertices);

  std::uint64_t hash = 0xcbf29ce484222325ull;
  hash = mix(hash, &command.textureSerial, sizeof command.textureSerial);
  hash = mix(hash, &command.mode, sizeof command.mode);
  hash = mix(hash, s.current.vertices.data() + command.firstVertex, vertexCount * sizeof(SDL_Vertex));
  hash = mix(hash, s.current.indices.data() + command.firstIndex, indexCount * sizeof(int));
  command.hash = hash;
  s.current.commands.push_back(std::move(command));
}

bool SdlRenderer::State::sameCommand(const Frame& a, const Command& x, const Frame& b, const Command& y) {
  return x.hash == y.hash && x.textureSerial == y.textureSerial && x.mode == y.mode &&
         x.vertexCount == y.vertexCount && x.indexCount == y.indexCount &&
         std::memcmp(a.vertices.data() + x.firstVertex, b.vertices.data() + y.firstVertex,
                     x.vertexCount * sizeof(SDL_Vertex)) == 0 &&
         std::memcmp(a.indices.data() + x.firstIndex, b.indices.data() + y.firstIndex,
                     x.indexCount * sizeof(int)) == 0;
}

void SdlRenderer::State::addDamage(SDL_Rect rect) {
  SDL_Rect clipped;
  if (!SDL_IntersectRect(&rect, &targetRect, &clipped)) return;
  rect = clipped;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t k = 0; k < damage.size(); ++k) {
      SDL_Rect both = unite(damage[k], rect);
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

// A pixel outside every rectangle found here is covered, in both frames, by
// the same commands in the same order, so it keeps its colour. Commands are
// matched in order (a command may only match one later in the old frame than
// the last match), which also catches changes of drawing order.
void SdlRenderer::State::collectDamage() {
  const std::size_t oldCount = previous.commands.size();
  std::vector<std::pair<std::uint64_t, std::uint32_t>> byHash(oldCount);
  for (std::uint32_t j = 0; j < oldCount; ++j) byHash[j] = {previous.commands[j].hash, j};
  std::sort(byHash.begin(), byHash.end());
  std::vector<bool> oldMatched(oldCount, false);
  std::unordered_map<std::uint64_t, std::size_t> cursor;

  long lastMatch = -1;
  for (const Command& command : current.commands) {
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
    if (!matched) addDamage(command.bounds);
  }
  for (std::size_t j = 0; j < oldCount; ++j) {
    if (!oldMatched[j]) addDamage(previous.commands[j].bounds);
  }

  long total = 0;
  for (const SDL_Rect& r : damage) total += area(r);
  if (total > kFullRepaintShare * area(targetRect)) damage.assign(1, targetRect);
}

void SdlRenderer::State::paint(const SDL_Rect& region) {
  SDL_RenderSetClipRect(target, &region);
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
  SDL_RenderFillRect(target, &region);

  SDL_Texture* batchTexture = nullptr;
  SDL_BlendMode batchMode = SDL_BLENDMODE_NONE;
  auto flush = [&] {
    if (batchIndices.empty()) return;
    if (batchTexture) {
      SDL_SetTextureBlendMode(batchTexture, batchMode);
    } else {
      SDL_SetRenderDrawBlendMode(target, batchMode);
    }
    SDL_RenderGeometry(target, batchTexture, batchVertices.data(), static_cast<int>(batchVertices.size()),
                       batchIndices.data(), static_cast<int>(batchIndices.size()));
    ++stats.geometryCalls;
    batchVertices.clear();
    batchIndices.clear();
  };

  for (const Command& command : current.commands) {
    if (!SDL_HasIntersection(&command.bounds, &region)) continue;
    if (!batchIndices.empty() && (command.sdlTexture != batchTexture || command.mode != batchMode)) flush();
    batchTexture = command.sdlTexture;
    batchMode = command.mode;
    int base = static_cast<int>(batchVertices.size());
    batchVertices.insert(batchVertices.end(), current.vertices.begin() + command.firstVertex,
                         current.vertices.begin() + command.firstVertex + command.vertexCount);
    for (std::uint32_t i = 0; i < command.indexCount; ++i) {
      batchIndices.push_back(base + current.indices[command.firstIndex + i]);
    }
  }
  flush();
  SDL_RenderSetClipRect(target, nullptr);
  stats.paintedPixels += static_cast<std::size_t>(area(region));
}

const std::vector<PixelRect>& SdlRenderer::endFrame() {
  State& s = *state;
  s.damage.clear();
  s.stats.commands = s.current.commands.size();
  if (s.fullFrame) {
    if (s.targetRect.w > 0 && s.targetRect.h > 0) s.damage.push_back(s.targetRect);
  } else {
    s.collectDamage();
  }
  s.changed.clear();
  for (const SDL_Rect& rect : s.damage) {
    s.paint(rect);
    s.changed.push_back(PixelRect{rect.x, rect.y, rect.w, rect.h});
  }
  // The comparison with the next frame needs only the recorded data.
  for (State::Command& command : s.current.commands) command.texture = RefPtr<Texture>();
  std::swap(s.previous, s.current);
  s.current.clear();
  return s.changed;
}

}  // namespace engine::sdl
