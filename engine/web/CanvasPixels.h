#pragma once
// The rasteriser's 0xAARRGGBB words as the bytes R, G, B, A a 2D canvas
// takes, opaque: the page has nothing to show through. Shared by the page's
// program and the painter in the worker. Internal to the web backend.

#include <cstdint>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace engine::web {

inline std::uint32_t canvasPixel(std::uint32_t argb) {
  return 0xff000000u | (argb & 0x0000ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

inline void convertRow(const std::uint32_t* from, std::uint32_t* to, int count) {
  int x = 0;
#ifdef __wasm_simd128__
  // The compiler leaves this loop scalar (the two rows might overlap, for
  // all it knows); four pixels a step take a third of the time.
  const v128_t opaque = wasm_i32x4_splat(static_cast<std::int32_t>(0xff000000u));
  for (; x + 4 <= count; x += 4) {
    v128_t bgra = wasm_v128_load(from + x);
    v128_t swapped = wasm_i8x16_shuffle(bgra, bgra, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    wasm_v128_store(to + x, wasm_v128_or(swapped, opaque));
  }
#endif
  for (; x < count; ++x) to[x] = canvasPixel(from[x]);
}

}  // namespace engine::web
