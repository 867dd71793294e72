#include "engine/raster/SoftwarePainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace engine::raster {
namespace {

constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// x * f / 255, rounded, for 8-bit x and f.
inline std::uint32_t mul8(std::uint32_t x, std::uint32_t f) {
  std::uint32_t t = x * f + 128;
  return (t + (t >> 8)) >> 8;
}

// All four channels of c times f / 255, two channels per multiply.
inline std::uint32_t scaled(std::uint32_t c, std::uint32_t f) {
  std::uint32_t rb = (c & 0x00FF00FFu) * f + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = ((c >> 8) & 0x00FF00FFu) * f + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

inline std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// The factors a corner colour multiplies a premultiplied texel by.
struct Tint {
  std::uint32_t r = 255, g = 255, b = 255, a = 255;
  bool plain() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

Tint tintOf(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // Premultiplied: the colour channels fade with the alpha too.
  return Tint{mul8(r, a), mul8(g, a), mul8(b, a), a};
}

// A tint ready for the pixel loops: on SSE2 the four factors sit in one
// register, so tinting is a handful of instructions with mul8's rounding.
struct TintFactors {
#if defined(__SSE2__)
  __m128i lanes;  // one pixel's four channels, twice
  explicit TintFactors(const Tint& t)
      : lanes(_mm_set_epi16(static_cast<short>(t.a), static_cast<short>(t.r), static_cast<short>(t.g),
                            static_cast<short>(t.b), static_cast<short>(t.a), static_cast<short>(t.r),
                            static_cast<short>(t.g), static_cast<short>(t.b))) {}
#else
  Tint tint;
  explicit TintFactors(const Tint& t) : tint(t) {}
#endif
};

inline std::uint32_t tinted(std::uint32_t s, const TintFactors& f) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i wide = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(s)), zero);
  __m128i m = _mm_add_epi16(_mm_mullo_epi16(wide, f.lanes), _mm_set1_epi16(128));
  m = _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(m, zero)));
#else
  const Tint& t = f.tint;
  return pack(mul8(s >> 24, t.a), mul8((s >> 16) & 255, t.r), mul8((s >> 8) & 255, t.g), mul8(s & 255, t.b));
#endif
}

inline std::uint32_t tinted(std::uint32_t s, const Tint& t) { return tinted(s, TintFactors(t)); }

inline std::uint32_t over(std::uint32_t d, std::uint32_t s) {
  std::uint32_t a = s >> 24;
  if (a == 255) return s;
  if (a == 0) return d;
  return s + scaled(d, 255 - a);
}

inline std::uint32_t add(std::uint32_t d, std::uint32_t s) {
#if defined(__SSE2__)
  __m128i sum = _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(d)), _mm_cvtsi32_si128(static_cast<int>(s)));
  return (static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum)) & 0x00FFFFFFu) | (d & 0xFF000000u);
#endif
  std::uint32_t r = std::min<std::uint32_t>(255, ((d >> 16) & 255) + ((s >> 16) & 255));
  std::uint32_t g = std::min<std::uint32_t>(255, ((d >> 8) & 255) + ((s >> 8) & 255));
  std::uint32_t b = std::min<std::uint32_t>(255, (d & 255) + (s & 255));
  return (d & 0xFF000000u) | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Four pixels at a time, with exactly the scalar functions' results, so a
// pixel comes out the same whichever way its span was split.
inline __m128i mul8Lanes(__m128i wide, __m128i factors) {
  __m128i m = _mm_add_epi16(_mm_mullo_epi16(wide, factors), _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_epi16(m, 8)), 8);
}

inline __m128i tinted4(__m128i s, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_packus_epi16(mul8Lanes(_mm_unpacklo_epi8(s, zero), factors),
                          mul8Lanes(_mm_unpackhi_epi8(s, zero), factors));
}

inline __m128i over4(__m128i d, __m128i s) {
  const __m128i zero = _mm_setzero_si128();
  __m128i alpha = _mm_srli_epi32(s, 24);
  __m128i remaining = _mm_sub_epi16(_mm_set1_epi16(255), _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16)));
  __m128i low = mul8Lanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(remaining, remaining));
  __m128i high = mul8Lanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(remaining, remaining));
  return _mm_add_epi8(s, _mm_packus_epi16(low, high));
}

// The four texels at texel coordinates already held within the picture.
// Emscripten's SSE2 emulation cuts floats to integers lane by lane through
// lrint; WebAssembly's saturating conversion gives the same integers in one
// instruction, and has the 32-bit multiply SSE2 lacks.
inline __m128i texels4(const std::uint32_t* pixels, __m128 tu, __m128 tv, int width) {
#if defined(__wasm_simd128__)
  v128_t at = wasm_i32x4_add(wasm_i32x4_mul(wasm_i32x4_trunc_sat_f32x4(tv), wasm_i32x4_splat(width)),
                             wasm_i32x4_trunc_sat_f32x4(tu));
  return wasm_u32x4_make(pixels[wasm_i32x4_extract_lane(at, 0)], pixels[wasm_i32x4_extract_lane(at, 1)],
                         pixels[wasm_i32x4_extract_lane(at, 2)], pixels[wasm_i32x4_extract_lane(at, 3)]);
#else
  alignas(16) int tx[4], ty[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(tx), _mm_cvttps_epi32(tu));
  _mm_store_si128(reinterpret_cast<__m128i*>(ty), _mm_cvttps_epi32(tv));
  return _mm_set_epi32(static_cast<int>(pixels[ty[3] * width + tx[3]]), static_cast<int>(pixels[ty[2] * width + tx[2]]),
                       static_cast<int>(pixels[ty[1] * width + tx[1]]), static_cast<int>(pixels[ty[0] * width + tx[0]]));
#endif
}

inline __m128i add4(__m128i d, __m128i s) {
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  __m128i sum = _mm_adds_epu8(d, s);
  return _mm_or_si128(_mm_andnot_si128(alphaMask, sum), _mm_and_si128(alphaMask, d));
}
#endif

// GL's (one, one minus source alpha) on a straight texel s tinted by the
// corner colour (colour channels by the colour only, alpha by the alpha).
inline std::uint32_t premultipliedOver(std::uint32_t d, std::uint32_t s, std::uint8_t r, std::uint8_t g,
                                       std::uint8_t b, std::uint8_t alpha) {
  std::uint32_t a = mul8(s >> 24, alpha);
  std::uint32_t keep = scaled(d, 255 - a);
  std::uint32_t outR = std::min<std::uint32_t>(255, mul8((s >> 16) & 255, r) + ((keep >> 16) & 255));
  std::uint32_t outG = std::min<std::uint32_t>(255, mul8((s >> 8) & 255, g) + ((keep >> 8) & 255));
  std::uint32_t outB = std::min<std::uint32_t>(255, mul8(s & 255, b) + (keep & 255));
  std::uint32_t outA = std::min<std::uint32_t>(255, a + (keep >> 24));
  return pack(outA, outR, outG, outB);
}

const std::vector<std::uint32_t>& straightOf(Picture& picture) {
  if (picture.straight.empty() && !picture.premultiplied.empty()) {
    picture.straight.resize(picture.premultiplied.size());
    for (std::size_t i = 0; i < picture.premultiplied.size(); ++i) {
      std::uint32_t p = picture.premultiplied[i], a = p >> 24;
      if (a == 0) {
        picture.straight[i] = 0;
        continue;
      }
      auto undo = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
      picture.straight[i] = pack(a, undo((p >> 16) & 255), undo((p >> 8) & 255), undo(p & 255));
    }
  }
  return picture.straight;
}

// First pixel whose centre is at or right of edge: centres x + 0.5 >= edge.
// Coordinates far outside any target (a runaway particle, a broken file) are
// held at ±2^24 before they become ints; NaN counts as far to the left.
inline int firstCentreFrom(float edge) {
  float centre = std::ceil(edge - 0.5f);
  if (!(centre > -16777216.0f)) return -(1 << 24);
  if (centre > 16777216.0f) return 1 << 24;
  return static_cast<int>(centre);
}

Clip intersect(const Clip& a, const Clip& b) {
  return Clip{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Clip bounded(const PixelTarget& target, const Clip& clip) {
  return intersect(clip, Clip{0, 0, target.width, target.height});
}

inline int texelIndex(float coordinate, int size) {
  float t = coordinate * static_cast<float>(size);
  if (!(t > 0)) return 0;  // also NaN
  if (t >= static_cast<float>(size)) return size - 1;
  int i = static_cast<int>(t);
  return i >= size ? size - 1 : i;
}

#if defined(__wasm_simd128__)
// Four pixels of a picture drawn at least at its own width show at most four
// texels side by side: one load and one byte shuffle fetch them, where the
// emulated SSE2 path reads them one at a time.
struct ColumnGroups {
  std::vector<int> first;      // per four pixels: their leftmost texel, or -1 when they reach further
  std::vector<v128_t> shuffle;  // which of the four loaded texels each pixel shows

  void make(const int* columns, int count, int pictureWidth) {
    int groups = count / 4;
    first.resize(static_cast<std::size_t>(groups));
    shuffle.resize(static_cast<std::size_t>(groups));
    for (int g = 0; g < groups; ++g) {
      const int* c = columns + 4 * g;
      int lowest = std::min({c[0], c[1], c[2], c[3]}), highest = std::max({c[0], c[1], c[2], c[3]});
      // The load must stay within the texel row.
      if (highest - lowest > 3 || lowest + 3 >= pictureWidth) {
        first[g] = -1;
        continue;
      }
      alignas(16) std::uint8_t bytes[16];
      for (int k = 0; k < 16; ++k) bytes[k] = static_cast<std::uint8_t>(4 * (c[k / 4] - lowest) + k % 4);
      first[g] = lowest;
      shuffle[g] = wasm_v128_load(bytes);
    }
  }
};
#endif

#if defined(__SSE2__)
// Four pixels a step while four are left: fetch(i) gives the texels of
// pixels i to i + 3. Returns the pixels done.
template <Blend kBlend, bool kTinted, class Fetch>
inline int blendFours(std::uint32_t* dst, int count, const TintFactors& tint, Fetch fetch) {
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaqueBlack));
  int done = 0;
  for (; done + 4 <= count; done += 4) {
    __m128i s = fetch(done);
    auto* out = reinterpret_cast<__m128i*>(dst + done);
    if constexpr (kBlend == Blend::Copy && !kTinted) {
      _mm_storeu_si128(out, s);
      continue;
    }
    if constexpr (kTinted) s = tinted4(s, tint.lanes);
    // Clear texels (a picture's margins) leave the pixels, opaque ones
    // (its inside) replace them, as the blends would, without the arithmetic.
    if constexpr (kBlend != Blend::Copy) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xFFFF) continue;
    }
    if constexpr (kBlend == Blend::Alpha) {
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
        _mm_storeu_si128(out, s);
        continue;
      }
      _mm_storeu_si128(out, over4(_mm_loadu_si128(out), s));
    } else if constexpr (kBlend == Blend::Additive) {
      _mm_storeu_si128(out, add4(_mm_loadu_si128(out), s));
    } else {
      _mm_storeu_si128(out, _mm_or_si128(s, opaque));
    }
  }
  return done;
}

template <class Fetch>
inline int blendFours(std::uint32_t* dst, int count, Blend blend, bool plainTint, const TintFactors& tint, Fetch fetch) {
  switch (blend) {
    case Blend::Copy:
      return plainTint ? blendFours<Blend::Copy, false>(dst, count, tint, fetch)
                       : blendFours<Blend::Copy, true>(dst, count, tint, fetch);
    case Blend::Alpha:
      return plainTint ? blendFours<Blend::Alpha, false>(dst, count, tint, fetch)
                       : blendFours<Blend::Alpha, true>(dst, count, tint, fetch);
    case Blend::Additive:
      return plainTint ? blendFours<Blend::Additive, false>(dst, count, tint, fetch)
                       : blendFours<Blend::Additive, true>(dst, count, tint, fetch);
    case Blend::Premultiplied: break;
  }
  return 0;
}
#endif

// One row of a span: src(i) gives the i-th source texel (premultiplied).
// contiguous: the texels sit side by side from contiguous[0] (an unscaled row).
// groups, on WebAssembly: how to fetch four texels of row at once.
template <class Source>
inline void blendRow(std::uint32_t* dst, int count, Blend blend, const Tint& plain, bool plainTint, Source src,
                     const std::uint32_t* contiguous = nullptr, [[maybe_unused]] const void* groups = nullptr,
                     [[maybe_unused]] const std::uint32_t* row = nullptr) {
  const TintFactors tint(plain);
  int done = 0;
#if defined(__SSE2__)
  auto gathered = [&src](int i) {
    return _mm_set_epi32(static_cast<int>(src(i + 3)), static_cast<int>(src(i + 2)), static_cast<int>(src(i + 1)),
                         static_cast<int>(src(i)));
  };
  // A plain copy of texels side by side is the callers' memcpy; one of
  // texels fetched one by one gains nothing from going four at a time.
  bool plainCopy = blend == Blend::Copy && plainTint;
#if defined(__wasm_simd128__)
  if (const auto* grouped = static_cast<const ColumnGroups*>(groups)) {
    done = blendFours(dst, count, blend, plainTint, tint, [grouped, row, &gathered](int i) {
      int first = grouped->first[static_cast<std::size_t>(i / 4)];
      return first >= 0 ? wasm_i8x16_swizzle(wasm_v128_load(row + first), grouped->shuffle[static_cast<std::size_t>(i / 4)])
                        : gathered(i);
    });
  } else
#endif
  if (contiguous && !plainCopy) {
    done = blendFours(dst, count, blend, plainTint, tint,
                      [contiguous](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(contiguous + i)); });
  } else if (!plainCopy) {
    done = blendFours(dst, count, blend, plainTint, tint, gathered);
  }
#endif
  dst += done;
  count -= done;
  auto rest = [&src, done](int i) { return src(done + i); };
  switch (blend) {
    case Blend::Copy:
      if (plainTint) {
        for (int i = 0; i < count; ++i) dst[i] = rest(i);
      } else {
        for (int i = 0; i < count; ++i) dst[i] = tinted(rest(i), tint) | kOpaqueBlack;
      }
      break;
    case Blend::Alpha:
      if (plainTint) {
        for (int i = 0; i < count; ++i) dst[i] = over(dst[i], rest(i));
      } else {
        for (int i = 0; i < count; ++i) dst[i] = over(dst[i], tinted(rest(i), tint));
      }
      break;
    case Blend::Additive:
      for (int i = 0; i < count; ++i) dst[i] = add(dst[i], plainTint ? rest(i) : tinted(rest(i), tint));
      break;
    case Blend::Premultiplied: break;  // handled by the callers, which have the straight picture
  }
}

}  // namespace

Picture makePicture(const std::uint8_t* rgba, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.premultiplied.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < picture.premultiplied.size(); ++i) {
    const std::uint8_t* p = rgba + i * 4;
    std::uint32_t a = p[3];
    picture.premultiplied[i] = pack(a, mul8(p[0], a), mul8(p[1], a), mul8(p[2], a));
  }
  return picture;
}

Picture makePicture(std::vector<std::uint32_t>&& rgbaWords, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.premultiplied = std::move(rgbaWords);
  for (std::uint32_t& word : picture.premultiplied) {
    std::uint8_t p[4];
    std::memcpy(p, &word, 4);
    std::uint32_t a = p[3];
    word = pack(a, mul8(p[0], a), mul8(p[1], a), mul8(p[2], a));
  }
  return picture;
}

void fill(const PixelTarget& target, const Clip& clip, std::uint32_t colour) {
  Clip c = bounded(target, clip);
  for (int y = c.y0; y < c.y1; ++y) {
    std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    std::fill(row + c.x0, row + std::max(c.x0, c.x1), colour);
  }
}

Clip coverage(const Rectangle& r) {
  float left = std::min(r.x0, r.x1), right = std::max(r.x0, r.x1);
  float top = std::min(r.y0, r.y1), bottom = std::max(r.y0, r.y1);
  return Clip{firstCentreFrom(left), firstCentreFrom(top), firstCentreFrom(right), firstCentreFrom(bottom)};
}

void drawRectangle(const PixelTarget& target, const Clip& clip, Picture* picture, const Rectangle& r, Blend blend) {
  Clip area = intersect(bounded(target, clip), coverage(r));
  int count = area.x1 - area.x0;
  if (count <= 0 || area.y1 <= area.y0) return;
  float width = r.x1 - r.x0, height = r.y1 - r.y0;

  if (!picture) {
    Tint tint = tintOf(r.r, r.g, r.b, r.a);
    std::uint32_t colour = pack(tint.a, tint.r, tint.g, tint.b);
    for (int y = area.y0; y < area.y1; ++y) {
      std::uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + area.x0;
      if (blend == Blend::Copy || tint.a == 255) {
        std::fill(dst, dst + count, colour | kOpaqueBlack);
      } else if (blend == Blend::Additive) {
        for (int i = 0; i < count; ++i) dst[i] = add(dst[i], colour);
      } else {
        for (int i = 0; i < count; ++i) dst[i] = over(dst[i], colour);
      }
    }
    return;
  }

  // Which texel column each pixel column shows, evaluated at the pixel's
  // centre from the rectangle alone.
  thread_local std::vector<int> columns;
  columns.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    float t = (static_cast<float>(area.x0 + i) + 0.5f - r.x0) / width;
    columns[i] = texelIndex(r.u0 + t * (r.u1 - r.u0), picture->width);
  }
  bool contiguous = true;
  for (int i = 1; i < count && contiguous; ++i) contiguous = columns[i] == columns[0] + i;
#if defined(__wasm_simd128__)
  thread_local ColumnGroups groups;
  if (!contiguous && blend != Blend::Premultiplied) groups.make(columns.data(), count, picture->width);
#endif

  Tint tint = tintOf(r.r, r.g, r.b, r.a);
  bool plainTint = tint.plain();
  const std::uint32_t* pixels =
      blend == Blend::Premultiplied ? straightOf(*picture).data() : picture->premultiplied.data();
  // An opaque copy enlarged shows each texel row on several pixel rows:
  // those after the first are copies of the row above.
  const bool copiesRows = blend == Blend::Copy && plainTint;
  const std::uint32_t* lastSrcRow = nullptr;
  for (int y = area.y0; y < area.y1; ++y) {
    float t = (static_cast<float>(y) + 0.5f - r.y0) / height;
    const std::uint32_t* srcRow =
        pixels + static_cast<std::ptrdiff_t>(texelIndex(r.v0 + t * (r.v1 - r.v0), picture->height)) * picture->width;
    std::uint32_t* dst = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + area.x0;
    if (copiesRows && srcRow == lastSrcRow) {
      std::memcpy(dst, dst - target.pitch, static_cast<std::size_t>(count) * 4);
      continue;
    }
    lastSrcRow = srcRow;
    if (blend == Blend::Premultiplied) {
      for (int i = 0; i < count; ++i) dst[i] = premultipliedOver(dst[i], srcRow[columns[i]], r.r, r.g, r.b, r.a);
    } else if (contiguous && blend == Blend::Copy && plainTint) {
      std::memcpy(dst, srcRow + columns[0], static_cast<std::size_t>(count) * 4);
    } else if (contiguous) {
      const std::uint32_t* src = srcRow + columns[0];
      blendRow(dst, count, blend, tint, plainTint, [src](int i) { return src[i]; }, src);
    } else {
      const int* cols = columns.data();
#if defined(__wasm_simd128__)
      const ColumnGroups* grouped = &groups;
#else
      const void* grouped = nullptr;
#endif
      blendRow(dst, count, blend, tint, plainTint, [srcRow, cols](int i) { return srcRow[cols[i]]; }, nullptr, grouped,
               srcRow);
    }
  }
}

namespace {

struct Gradient {
  float atOrigin = 0, perX = 0, perY = 0;  // value = atOrigin + perX * x + perY * y
  float at(float x, float y) const { return atOrigin + perX * x + perY * y; }
};

Gradient gradientOf(const Corner& p0, const Corner& p1, const Corner& p2, float f0, float f1, float f2, float det) {
  float dx1 = p1.x - p0.x, dy1 = p1.y - p0.y, dx2 = p2.x - p0.x, dy2 = p2.y - p0.y;
  Gradient g;
  g.perX = ((f1 - f0) * dy2 - (f2 - f0) * dy1) / det;
  g.perY = ((f2 - f0) * dx1 - (f1 - f0) * dx2) / det;
  g.atOrigin = f0 - g.perX * p0.x - g.perY * p0.y;
  return g;
}

inline std::uint8_t channel(float value) {
  float rounded = value + 0.5f;
  if (!(rounded > 0)) return 0;  // also NaN
  return rounded < 255 ? static_cast<std::uint8_t>(rounded) : 255;
}

}  // namespace

namespace {

// One row of a one-colour triangle. Texel coordinates are evaluated at each
// pixel's centre from the row alone (never stepped from the span's start),
// so clipping does not change them. Pixels from x1 up to reach are being
// repainted too: the last few pixels of a span may go four at a time with
// those past x1 written back as they were.
template <Blend kBlend, bool kTinted, bool kTextured>
inline void triangleRow(std::uint32_t* row, int x0, int x1, [[maybe_unused]] int reach, float yc, const Gradient& u,
                        const Gradient& v, const std::uint32_t* pixels, int width, int height,
                        const TintFactors& factors, std::uint32_t solid, const Corner& colour) {
  float uRow = u.atOrigin + u.perY * yc, vRow = v.atOrigin + v.perY * yc;
  const float lastColumn = static_cast<float>(width - 1), lastRow = static_cast<float>(height - 1);
  int x = x0;
#if defined(__SSE2__)
  if constexpr (kTextured && kBlend != Blend::Premultiplied) {
    const __m128 half = _mm_set1_ps(0.5f), zero = _mm_setzero_ps();
    const __m128 uStart = _mm_set1_ps(uRow), vStart = _mm_set1_ps(vRow);
    const __m128 uStep = _mm_set1_ps(u.perX), vStep = _mm_set1_ps(v.perX);
    const __m128 columnLimit = _mm_set1_ps(lastColumn), rowLimit = _mm_set1_ps(lastRow);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaqueBlack));
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    // Pixel centres, stepped by four: exact while they are below 2^23.
    __m128 xc = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), lane)), half);
    const __m128 four = _mm_set1_ps(4);
    for (; x < x1 && x + 4 <= reach; x += 4, xc = _mm_add_ps(xc, four)) {
      // max_ps gives its second operand for NaN, as the scalar test does.
      __m128 tu = _mm_min_ps(_mm_max_ps(_mm_add_ps(uStart, _mm_mul_ps(uStep, xc)), zero), columnLimit);
      __m128 tv = _mm_min_ps(_mm_max_ps(_mm_add_ps(vStart, _mm_mul_ps(vStep, xc)), zero), rowLimit);
      __m128i s = texels4(pixels, tu, tv, width);
      // Past the span's end a clear texel, which leaves its pixel as it is
      // under both blends; a copy takes the pixel back below.
      const bool partial = x1 - x < 4;
      const __m128i inside = _mm_cmpgt_epi32(_mm_set1_epi32(x1 - x), lane);
      if (partial) s = _mm_and_si128(s, inside);
      if (kBlend != Blend::Copy && _mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xFFFF) continue;
      if constexpr (kTinted) s = tinted4(s, factors.lanes);
      auto* out = reinterpret_cast<__m128i*>(row + x);
      if constexpr (kBlend == Blend::Alpha) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, opaque), opaque)) == 0xFFFF) {
          _mm_storeu_si128(out, s);
          continue;
        }
      }
      __m128i d = _mm_loadu_si128(out);
      if constexpr (kBlend == Blend::Copy) {
        __m128i copied = _mm_or_si128(s, opaque);
        if (partial) copied = _mm_or_si128(_mm_and_si128(inside, copied), _mm_andnot_si128(inside, d));
        _mm_storeu_si128(out, copied);
      } else if constexpr (kBlend == Blend::Alpha) {
        _mm_storeu_si128(out, over4(d, s));
      } else {
        _mm_storeu_si128(out, add4(d, s));
      }
    }
  }
#endif
  for (; x < x1; ++x) {
    float xc = static_cast<float>(x) + 0.5f;
    std::uint32_t s = solid;
    if constexpr (kTextured) {
      float tu = uRow + u.perX * xc, tv = vRow + v.perX * xc;
      tu = std::min(tu > 0 ? tu : 0.0f, lastColumn);
      tv = std::min(tv > 0 ? tv : 0.0f, lastRow);
      s = pixels[static_cast<std::ptrdiff_t>(static_cast<int>(tv)) * width + static_cast<int>(tu)];
      // Fully clear texels (most of a spark's square) leave the pixel as it is.
      if (kBlend != Blend::Copy && kBlend != Blend::Premultiplied && s == 0) continue;
    }
    if constexpr (kBlend == Blend::Premultiplied) {
      row[x] = premultipliedOver(row[x], kTextured ? s : 0xFFFFFFFFu, colour.r, colour.g, colour.b, colour.a);
      continue;
    }
    if constexpr (kTinted && kTextured) s = tinted(s, factors);
    if constexpr (kBlend == Blend::Copy) {
      row[x] = s | kOpaqueBlack;
    } else if constexpr (kBlend == Blend::Alpha) {
      row[x] = over(row[x], s);
    } else {
      row[x] = add(row[x], s);
    }
  }
}

// A triangle's corners from the top down, its edges' slopes and the rows it
// covers within the clip.
struct Edges {
  const Corner *top, *middle, *bottom;
  float longSlope, upperSlope, lowerSlope;
  int firstRow, endRow;
};

// span(row, x0, x1, yc) for each row's pixels whose centres are inside
// (edges half-open), within the clip.
template <class Span>
inline void forEachSpan(const PixelTarget& target, const Clip& bounds, const Edges& e, Span span) {
  const Corner &top = *e.top, &middle = *e.middle;
  for (int y = e.firstRow; y < e.endRow; ++y) {
    float yc = static_cast<float>(y) + 0.5f;
    float longEdge = top.x + (yc - top.y) * e.longSlope;
    float shortEdge = yc < middle.y ? top.x + (yc - top.y) * e.upperSlope : middle.x + (yc - middle.y) * e.lowerSlope;
    int x0 = std::max(bounds.x0, firstCentreFrom(std::min(longEdge, shortEdge)));
    int x1 = std::min(bounds.x1, firstCentreFrom(std::max(longEdge, shortEdge)));
    if (x1 <= x0) continue;
    span(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch, x0, x1, yc);
  }
}

// A one-colour triangle, one call a triangle, so that what its rows share is
// set up once.
template <Blend kBlend, bool kTinted, bool kTextured>
void triangleRows(const PixelTarget& target, const Clip& bounds, const Edges& edges, const Gradient& u,
                  const Gradient& v, const std::uint32_t* pixels, int width, int height, const Tint& tint,
                  std::uint32_t solid, const Corner& colour) {
  const TintFactors factors(tint);
  forEachSpan(target, bounds, edges, [&](std::uint32_t* row, int x0, int x1, float yc) {
    triangleRow<kBlend, kTinted, kTextured>(row, x0, x1, bounds.x1, yc, u, v, pixels, width, height, factors, solid,
                                            colour);
  });
}

// A one-colour triangle of an upright picture (u along x only, v along y
// only: a skeleton's parts, a label's digits): each pixel column shows the
// same texel column on every row, so the columns are worked out once for the
// triangle, with the rows' own arithmetic, and its rows go as a rectangle's.
template <Blend kBlend, bool kTinted>
void uprightRows(const PixelTarget& target, const Clip& bounds, const Edges& edges, const Gradient& u,
                 const Gradient& v, const std::uint32_t* pixels, int width, int height, const Tint& tint,
                 std::uint32_t solid, const Corner& colour) {
  static_assert(kBlend == Blend::Alpha || kBlend == Blend::Additive, "a copy's rows make every texel opaque");
  // The spans lie within the corners' columns; a pixel of room for the
  // rounding of the edges.
  const float left = std::min({edges.top->x, edges.middle->x, edges.bottom->x});
  const float right = std::max({edges.top->x, edges.middle->x, edges.bottom->x});
  const int from = std::max(bounds.x0, firstCentreFrom(left - 1)), to = std::min(bounds.x1, firstCentreFrom(right + 1));
  thread_local std::vector<int> columns;
  columns.resize(static_cast<std::size_t>(std::max(to - from, 0)));
  // u.perY is 0, so u is the same on every row; v.perX is 0, so v is the row's own.
  const float uRow = u.atOrigin + u.perY * 0.5f;
  const float lastColumn = static_cast<float>(width - 1), lastRow = static_cast<float>(height - 1);
  for (int x = from; x < to; ++x) {
    float tu = uRow + u.perX * (static_cast<float>(x) + 0.5f);
    columns[static_cast<std::size_t>(x - from)] = static_cast<int>(std::min(tu > 0 ? tu : 0.0f, lastColumn));
  }
  const TintFactors factors(tint);
  forEachSpan(target, bounds, edges, [&](std::uint32_t* row, int x0, int x1, float yc) {
    if (x0 < from || x1 > to) {
      triangleRow<kBlend, kTinted, true>(row, x0, x1, bounds.x1, yc, u, v, pixels, width, height, factors, solid,
                                         colour);
      return;
    }
    float tv = v.atOrigin + v.perY * yc;
    const std::uint32_t* texels =
        pixels + static_cast<std::ptrdiff_t>(static_cast<int>(std::min(tv > 0 ? tv : 0.0f, lastRow))) * width;
    const int* cols = columns.data() + (x0 - from);
    blendRow(row + x0, x1 - x0, kBlend, tint, !kTinted, [texels, cols](int i) { return texels[cols[i]]; });
  });
}

using RowFunction = void (*)(const PixelTarget&, const Clip&, const Edges&, const Gradient&, const Gradient&,
                             const std::uint32_t*, int, int, const Tint&, std::uint32_t, const Corner&);

template <Blend kBlend>
RowFunction rowFunctionFor(bool tintedTexels, bool textured) {
  if (!textured) return triangleRows<kBlend, false, false>;
  return tintedTexels ? triangleRows<kBlend, true, true> : triangleRows<kBlend, false, true>;
}

RowFunction uprightFunctionFor(Blend blend, bool tintedTexels) {
  if (blend == Blend::Additive) return tintedTexels ? uprightRows<Blend::Additive, true> : uprightRows<Blend::Additive, false>;
  return tintedTexels ? uprightRows<Blend::Alpha, true> : uprightRows<Blend::Alpha, false>;
}

RowFunction rowFunctionFor(Blend blend, bool tintedTexels, bool textured) {
  switch (blend) {
    case Blend::Copy: return rowFunctionFor<Blend::Copy>(tintedTexels, textured);
    case Blend::Alpha: return rowFunctionFor<Blend::Alpha>(tintedTexels, textured);
    case Blend::Additive: return rowFunctionFor<Blend::Additive>(tintedTexels, textured);
    case Blend::Premultiplied: return rowFunctionFor<Blend::Premultiplied>(tintedTexels, textured);
  }
  return rowFunctionFor<Blend::Alpha>(tintedTexels, textured);
}

// A triangle whose corners differ in colour: the colour is interpolated too.
void shadedRow(std::uint32_t* row, int x0, int x1, float yc, const Gradient* g, const std::uint32_t* pixels, int width,
               int height, Blend blend) {
  for (int x = x0; x < x1; ++x) {
    float xc = static_cast<float>(x) + 0.5f;
    std::uint8_t r = channel(g[2].at(xc, yc)), gr = channel(g[3].at(xc, yc)), b = channel(g[4].at(xc, yc)),
                 a = channel(g[5].at(xc, yc));
    std::uint32_t s = 0xFFFFFFFFu;
    if (pixels) {
      float tu = g[0].at(xc, yc), tv = g[1].at(xc, yc);
      int tx = static_cast<int>(std::min(tu > 0 ? tu : 0.0f, static_cast<float>(width - 1)));
      int ty = static_cast<int>(std::min(tv > 0 ? tv : 0.0f, static_cast<float>(height - 1)));
      s = pixels[static_cast<std::ptrdiff_t>(ty) * width + tx];
    }
    if (blend == Blend::Premultiplied) {
      row[x] = premultipliedOver(row[x], s, r, gr, b, a);
      continue;
    }
    s = tinted(s, tintOf(r, gr, b, a));
    row[x] = blend == Blend::Copy ? s | kOpaqueBlack : blend == Blend::Alpha ? over(row[x], s) : add(row[x], s);
  }
}

}  // namespace

void drawTriangles(const PixelTarget& target, const Clip& clip, Picture* picture, const Corner* corners,
                   const int* indices, std::size_t indexCount, Blend blend) {
  Clip bounds = bounded(target, clip);
  if (bounds.x1 <= bounds.x0 || bounds.y1 <= bounds.y0) return;
  const std::uint32_t* pixels = nullptr;
  int width = 1, height = 1;
  if (picture && picture->width > 0 && picture->height > 0) {
    pixels = blend == Blend::Premultiplied ? straightOf(*picture).data() : picture->premultiplied.data();
    width = picture->width;
    height = picture->height;
  }

  for (std::size_t t = 0; t + 2 < indexCount; t += 3) {
    const Corner* p[3] = {&corners[indices[t]], &corners[indices[t + 1]], &corners[indices[t + 2]]};
    float det = (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[2]->x - p[0]->x) * (p[1]->y - p[0]->y);
    if (!(std::fabs(det) > 1e-9f)) continue;  // no area (or NaN)
    // A batch (a burst's particles) is painted once for each rectangle it
    // overlaps: what lies wholly outside this one costs no more than the
    // test. Rows are the row loop's own; columns keep a pixel of room for
    // the rounding of the edges.
    float minY = std::min({p[0]->y, p[1]->y, p[2]->y}), maxY = std::max({p[0]->y, p[1]->y, p[2]->y});
    if (std::max(bounds.y0, firstCentreFrom(minY)) >= std::min(bounds.y1, firstCentreFrom(maxY))) continue;
    float minX = std::min({p[0]->x, p[1]->x, p[2]->x}), maxX = std::max({p[0]->x, p[1]->x, p[2]->x});
    if (firstCentreFrom(maxX + 1) <= bounds.x0 || firstCentreFrom(minX - 1) >= bounds.x1) continue;
    // Texel coordinates straight away: u times the picture's width.
    Gradient g[6];
    g[0] = gradientOf(*p[0], *p[1], *p[2], p[0]->u * width, p[1]->u * width, p[2]->u * width, det);
    g[1] = gradientOf(*p[0], *p[1], *p[2], p[0]->v * height, p[1]->v * height, p[2]->v * height, det);
    bool oneColour = std::all_of(p + 1, p + 3, [&](const Corner* c) {
      return c->r == p[0]->r && c->g == p[0]->g && c->b == p[0]->b && c->a == p[0]->a;
    });
    if (!oneColour) {
      g[2] = gradientOf(*p[0], *p[1], *p[2], p[0]->r, p[1]->r, p[2]->r, det);
      g[3] = gradientOf(*p[0], *p[1], *p[2], p[0]->g, p[1]->g, p[2]->g, det);
      g[4] = gradientOf(*p[0], *p[1], *p[2], p[0]->b, p[1]->b, p[2]->b, det);
      g[5] = gradientOf(*p[0], *p[1], *p[2], p[0]->a, p[1]->a, p[2]->a, det);
    }
    const Corner& colour = *p[0];
    Tint tint = tintOf(colour.r, colour.g, colour.b, colour.a);
    std::uint32_t solid = pack(tint.a, tint.r, tint.g, tint.b);
    const bool upright = pixels && (blend == Blend::Alpha || blend == Blend::Additive) && g[0].perY == 0 &&
                         g[1].perX == 0;
    RowFunction rowFunction =
        upright ? uprightFunctionFor(blend, !tint.plain()) : rowFunctionFor(blend, !tint.plain(), pixels != nullptr);

    std::sort(p, p + 3, [](const Corner* a, const Corner* b) { return a->y < b->y || (a->y == b->y && a->x < b->x); });
    const Corner &top = *p[0], &middle = *p[1], &bottom = *p[2];
    // Each edge's slope once, from its upper end: a shared edge gets the
    // same numbers in both of its triangles.
    float longSlope = (bottom.x - top.x) / (bottom.y - top.y);
    float upperSlope = middle.y > top.y ? (middle.x - top.x) / (middle.y - top.y) : 0;
    float lowerSlope = bottom.y > middle.y ? (bottom.x - middle.x) / (bottom.y - middle.y) : 0;

    int firstRow = std::max(bounds.y0, firstCentreFrom(top.y));
    int endRow = std::min(bounds.y1, firstCentreFrom(bottom.y));
    const Edges edges{&top, &middle, &bottom, longSlope, upperSlope, lowerSlope, firstRow, endRow};
    if (oneColour) {
      rowFunction(target, bounds, edges, g[0], g[1], pixels, width, height, tint, solid, colour);
    } else {
      forEachSpan(target, bounds, edges, [&](std::uint32_t* row, int x0, int x1, float yc) {
        shadedRow(row, x0, x1, yc, g, pixels, width, height, blend);
      });
    }
  }
}

}  // namespace engine::raster
