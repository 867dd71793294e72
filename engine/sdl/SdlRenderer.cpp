#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/raster/SoftwarePainter.h"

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

// Four corners of one colour forming an upright rectangle in two triangles,
// with the picture upright too (u along x, v along y, either direction):
// the rasteriser's rectangle path.
bool asRectangle(const SDL_Vertex* v, std::size_t vertexCount, const std::uint16_t* indices, std::size_t indexCount,
                 raster::Rectangle* out) {
  if (vertexCount != 4 || indexCount != 6) return false;
  float left = std::min({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
  float right = std::max({v[0].position.x, v[1].position.x, v[2].position.x, v[3].position.x});
  float top = std::min({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
  float bottom = std::max({v[0].position.y, v[1].position.y, v[2].position.y, v[3].position.y});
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
    const SDL_Vertex& c = v[i];
    if (std::memcmp(&c.color, &v[0].color, sizeof c.color) != 0) return false;
    bool isLeft = c.position.x == left, isTop = c.position.y == top;
    if (!isLeft && c.position.x != right) return false;
    if (!isTop && c.position.y != bottom) return false;
    cornersSeen |= 1 << ((isLeft ? 0 : 1) + (isTop ? 0 : 2));
    if (!(isLeft ? agree(uLeft, uLeftSet, c.tex_coord.x) : agree(uRight, uRightSet, c.tex_coord.x))) return false;
    if (!(isTop ? agree(vTop, vTopSet, c.tex_coord.y) : agree(vBottom, vBottomSet, c.tex_coord.y))) return false;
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
  if (v[a].position.x == v[b].position.x || v[a].position.y == v[b].position.y) return false;
  for (int i = 0; i < 3; ++i) {
    if (indices[i] == indices[(i + 1) % 3]) return false;
    if (indices[3 + i] == indices[3 + (i + 1) % 3]) return false;
  }
  out->x0 = left;
  out->x1 = right;
  out->y0 = top;
  out->y1 = bottom;
  out->u0 = uLeft;
  out->u1 = uRight;
  out->v0 = vTop;
  out->v1 = vBottom;
  out->r = v[0].color.r;
  out->g = v[0].color.g;
  out->b = v[0].color.b;
  out->a = v[0].color.a;
  return true;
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
  SDL_Texture* texture = nullptr;  // through an SDL_Renderer
  raster::Picture picture;       // for the rasteriser
  bool uploaded = false;
  int width = 0, height = 0;
  std::uint64_t version = 0;
  std::uint64_t serial = 0;  // unique per upload, so a new picture never compares equal to an old one
  bool opaque = false;

  void release() {
    // A renderer destroys its textures itself when it goes; only a live one may be asked.
    if (texture && !ownerLife.expired()) SDL_DestroyTexture(texture);
    texture = nullptr;
    picture = raster::Picture();
    uploaded = false;
  }
};

// Kept in the texture's BackendData slot: one copy per renderer that drew it
// (the window's and, while a screenshot is taken, an off-screen one), so the
// two never evict each other.
class Uploads final : public Texture::BackendData {
 public:
  ~Uploads() override {
    for (auto& copy : copies) copy->release();
  }

  // Copies stay where they are while others come and go: a frame's commands
  // point at them.
  Copy& copyFor(const void* owner, const std::shared_ptr<char>& life) {
    std::erase_if(copies, [](const std::unique_ptr<Copy>& c) { return c->ownerLife.expired(); });
    for (auto& copy : copies) {
      if (copy->owner == owner && copy->ownerLife.lock() == life) return *copy;
    }
    auto& copy = copies.emplace_back(std::make_unique<Copy>());
    copy->owner = owner;
    copy->ownerLife = life;
    return *copy;
  }

 private:
  std::vector<std::unique_ptr<Copy>> copies;
};

SDL_BlendMode premultipliedBlendMode() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

std::uint64_t nextUploadSerial() {
  static std::uint64_t serial = 0;
  return ++serial;
}

}  // namespace

struct SdlRenderer::State {
  struct Command {
    RefPtr<Texture> texture;  // held until painted so its SDL copy stays valid
    SDL_Texture* sdlTexture = nullptr;
    raster::Picture* picture = nullptr;
    std::uint64_t textureSerial = 0;  // 0 for untextured triangles
    bool isRectangle = false;  // an upright, unturned picture: the rasteriser's fast path
    raster::Rectangle rectangle;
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
  bool uploadToRenderer(Copy& copy, const Image& image);
  SDL_BlendMode modeFor(BlendMode blend, bool opaqueTexture, bool opaqueVertices) const;
  static bool sameCommand(const Frame& a, const Command& x, const Frame& b, const Command& y);
  void collectDamage();
  void addDamage(SDL_Rect rect);
  void paint(const SDL_Rect& region);
  void paintInSurface(const SDL_Rect& region);
  raster::Blend blendFor(SDL_BlendMode mode) const;

  SDL_Renderer* target = nullptr;
  SDL_Surface* surface = nullptr;  // painted by the rasteriser when set
  std::shared_ptr<char> lifeToken = std::make_shared<char>(0);  // expires with the renderer
  bool software = false;
  bool premultipliedSupported = false;
  SDL_BlendMode premultipliedMode = SDL_BLENDMODE_BLEND;
  raster::FrameFit fit;
  SDL_Rect targetRect{};
  bool fullFrame = true;
  Frame current, previous;
  std::vector<SDL_Rect> damage;
  std::vector<raster::PixelRect> changed;
  std::vector<SDL_Vertex> batchVertices;
  std::vector<int> batchIndices;
  std::vector<std::uint32_t> converted;
  std::vector<raster::Corner> corners;
  FrameStats stats;
};

SdlRenderer::SdlRenderer(SDL_Renderer* target) : state(std::make_unique<State>()) {
  State& s = *state;
  s.target = target;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(target, &info) == 0) s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  s.premultipliedMode = premultipliedBlendMode();
  // The software renderer knows only SDL's fixed modes.
  if (SDL_Texture* probe = SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
    s.premultipliedSupported = SDL_SetTextureBlendMode(probe, s.premultipliedMode) == 0 &&
                               SDL_SetRenderDrawBlendMode(target, s.premultipliedMode) == 0;
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_DestroyTexture(probe);
  }
}

SdlRenderer::SdlRenderer(SDL_Surface* target) : state(std::make_unique<State>()) {
  state->surface = target;
  state->premultipliedMode = premultipliedBlendMode();
  state->software = true;
  state->premultipliedSupported = true;
}

void SdlRenderer::setSurface(SDL_Surface* target) {
  if (state->surface) state->surface = target;
}

bool SdlRenderer::canPaintInto(const SDL_Surface* surface) {
  return surface && surface->format && surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0x00FF0000u &&
         surface->format->Gmask == 0x0000FF00u && surface->format->Bmask == 0x000000FFu && surface->pitch % 4 == 0;
}

SdlRenderer::~SdlRenderer() = default;

float SdlRenderer::pixelsPerUnit() const { return state->fit.pixelsPerUnit; }
const SdlRenderer::FrameStats& SdlRenderer::lastFrameStats() const { return state->stats; }
bool SdlRenderer::keepsPixels() const { return state->software; }
bool SdlRenderer::supportsPremultiplied() const { return state->premultipliedSupported; }

void SdlRenderer::beginFrame(const raster::FrameFit& fit, int targetWidth, int targetHeight, bool full) {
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
  if (copy.uploaded && copy.version == texture->version()) return &copy;

  const Image* image = texture->pixels();
  if (!image || image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<std::size_t>(image->width) * image->height * 4) {
    return nullptr;
  }
  if (surface) {
    copy.picture = raster::makePicture(image->rgba.data(), image->width, image->height);
    copy.width = image->width;
    copy.height = image->height;
  } else if (!uploadToRenderer(copy, *image)) {
    return nullptr;
  }
  copy.uploaded = true;
  copy.version = texture->version();
  copy.serial = nextUploadSerial();
  copy.opaque = isOpaque(*image);
  ++stats.uploads;
  return &copy;
}

bool SdlRenderer::State::uploadToRenderer(Copy& copy, const Image& source) {
  const Image* image = &source;
  if (copy.texture && (copy.width != image->width || copy.height != image->height)) copy.release();
  if (!copy.texture) {
    copy.texture =
        SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image->width, image->height);
    if (!copy.texture) {
      log(LogLevel::Warning, "render", "cannot upload a %dx%d picture: %s", image->width, image->height,
          SDL_GetError());
      return false;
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
  return true;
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
    command.picture = const_cast<raster::Picture*>(&copy->picture);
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

  SDL_Vertex* recorded = s.current.vertices.data() + command.firstVertex;
  if (s.surface) {
    command.isRectangle = asRectangle(recorded, vertexCount, indices, indexCount, &command.rectangle);
  } else if (s.software && texture) {
    keepQuarterTurnsTurned(recorded, indices, indexCount);
  }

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

raster::Blend SdlRenderer::State::blendFor(SDL_BlendMode mode) const {
  if (mode == SDL_BLENDMODE_NONE) return raster::Blend::Copy;
  if (mode == SDL_BLENDMODE_ADD) return raster::Blend::Additive;
  if (premultipliedSupported && mode == premultipliedMode) return raster::Blend::Premultiplied;
  return raster::Blend::Alpha;
}

void SdlRenderer::State::paintInSurface(const SDL_Rect& region) {
  bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  raster::Target canvas{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
  raster::Clip clip{region.x, region.y, region.x + region.w, region.y + region.h};
  bool covered = false;
  for (const Command& command : current.commands) {
    if (!SDL_HasIntersection(&command.bounds, &region)) continue;
    // An opaque picture over the whole region (a background) makes clearing it first pointless.
    if (command.isRectangle && command.mode == SDL_BLENDMODE_NONE) {
      raster::Clip c = raster::coverage(command.rectangle);
      covered = c.x0 <= clip.x0 && c.y0 <= clip.y0 && c.x1 >= clip.x1 && c.y1 >= clip.y1;
    }
    break;
  }
  if (!covered) raster::fill(canvas, clip, 0xFF000000u);

  for (const Command& command : current.commands) {
    if (!SDL_HasIntersection(&command.bounds, &region)) continue;
    raster::Picture* picture = command.picture;
    if (command.isRectangle) {
      raster::drawRectangle(canvas, clip, picture, command.rectangle, blendFor(command.mode));
      continue;
    }
    corners.clear();
    for (std::uint32_t i = 0; i < command.vertexCount; ++i) {
      const SDL_Vertex& v = current.vertices[command.firstVertex + i];
      corners.push_back(raster::Corner{v.position.x, v.position.y, v.tex_coord.x, v.tex_coord.y, v.color.r,
                                         v.color.g, v.color.b, v.color.a});
    }
    raster::drawTriangles(canvas, clip, picture, corners.data(), current.indices.data() + command.firstIndex,
                            command.indexCount, blendFor(command.mode));
    ++stats.geometryCalls;
  }
  if (locked) SDL_UnlockSurface(surface);
  stats.paintedPixels += static_cast<std::size_t>(area(region));
}

void SdlRenderer::State::paint(const SDL_Rect& region) {
  if (surface) {
    paintInSurface(region);
    return;
  }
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

const std::vector<raster::PixelRect>& SdlRenderer::endFrame() {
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
    s.changed.push_back(raster::PixelRect{rect.x, rect.y, rect.w, rect.h});
  }
  // The comparison with the next frame needs only the recorded data.
  for (State::Command& command : s.current.commands) command.texture = RefPtr<Texture>();
  std::swap(s.previous, s.current);
  s.current.clear();
  return s.changed;
}

}  // namespace engine::sdl
