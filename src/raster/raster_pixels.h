// Inside the span loops: the pipeline for one register of pixels, written
// once for the SSE2 and the AVX2 loops over a thin wrapper of their vector
// operations. Only raster_span*.cpp include this, each with its own
// wrapper V (raster_span.cpp: four pixels in 128 bits; raster_span_avx2.cpp:
// eight in 256, two halves of four), so each gets its own copy.
//
// V provides I and F (integer and float registers of V::kPixels lanes),
// Lanes (which of those lanes are drawn: a register of all-ones and zero lanes
// for SSE2 and AVX2, a mask register for AVX-512; the compares give it)
// and the operations below; each is one or two of its instructions. A
// register of channels holds two pixels to each 128 bits as 16-bit lanes
// B, G, R, A, so that fog and blend are a few multiplies per pair.
#pragma once
#include <immintrin.h>

#include "raster/raster_span.h"

// True when the triangle's alpha is 255 at every pixel: a constant alpha
// plane at 255 or above (clamped to 255). Blending such a triangle with
// src * alpha + dst * (1 - alpha) gives the source exactly: (255 s + 128)
// * 257 >> 16 is s for every s from 0 to 255, and its alpha is written as
// is; so the loops without the blend draw it the same.
static inline bool rasterOpaque(const RasterPlanes &pl) {
  return pl.cx[3] == 0 && pl.cy[3] == 0 && int32_t(pl.c[3]) >> 16 >= 255;
}

// The vector loops: for alpha from the vertices, no alpha test and either
// no blending or src * alpha + dst * (1 - alpha) with alpha written as is.
// DEPTH_FN is the depth compare (kRasterAlways with no write when depth
// buffering is off). Where the pixels of one draw lie is M's: loadColor,
// storeColor, loadDepth and storeDepth of one register's pixels.
template <class V, int DEPTH_FN, bool DEPTH_WRITE, bool FOG, bool BLEND>
struct RasterPixels {
  using I = typename V::I;
  using F = typename V::F;
  I step1, step2, step3;  // the channels one, two and three pixels on
  F ox;
  I zero, v255, v128, v257, depthBase, fogBase, fogLast, fogColor, alphaOne;
  typename V::FogTables fog;

  // From the channels' x steps (B, G, R, A) and oow's.
  RasterPixels(const RasterPipeline &p, __m128i cx, float oowX) : fog(p) {
    step1 = V::broadcast(cx);
    step2 = V::add32(step1, step1);
    step3 = V::add32(step2, step1);
    ox = V::set1f(oowX);
    zero = V::zero();
    v255 = V::set16(255);
    v128 = V::set16(128);
    v257 = V::set16(257);
    depthBase = V::set32(0x7F800000);
    fogBase = V::set32(0x40000000 >> kFogLutShift);
    fogLast = V::set32(kFogLutSize - 1);
    fogColor = V::set64(int64_t(p.fogColor16));
    alphaOne = V::set64(int64_t(uint64_t(255) << 48));
  }

  // (a * wa + b * wb) / 255 rounded, in 16-bit lanes; wa + wb = 255.
  I mix(I a, I wa, I b, I wb) const {
    // (t + (t >> 8)) >> 8 as rasterDiv255 has it, which is (t * 257) >> 16.
    const I t = V::add16(V::add16(V::mullo16(a, wa), V::mullo16(b, wb)), v128);
    return V::mulhi16(t, v257);
  }

  // The pixels of lanes m, from channels c (of each half's first pixel),
  // x offsets fx and row oow. EARLY_OUT: return when the depth test leaves
  // no lane. RUN: the pixels are neighbours in one row (V may look the fog
  // up faster then).
  template <bool EARLY_OUT, bool RUN, class M>
  __attribute__((always_inline)) inline void draw(typename V::Lanes m, I c, F fx, F orow, const M &at) const {
    const I bits = V::noNegative(V::bits(V::addf(orow, V::mulf(ox, fx))));
    const I d = V::sub32(depthBase, bits);

    I oldDepth = zero;
    if (DEPTH_FN != kRasterAlways || DEPTH_WRITE) oldDepth = at.loadDepth();
    switch (DEPTH_FN) {
      case kRasterNever: m = V::noLanes(); break;
      case kRasterLess: m = V::and_(m, V::gt32(oldDepth, d)); break;
      case kRasterEqual: m = V::and_(m, V::eq32(d, oldDepth)); break;
      case kRasterLessEqual: m = V::andnot(V::gt32(d, oldDepth), m); break;
      case kRasterGreater: m = V::and_(m, V::gt32(d, oldDepth)); break;
      case kRasterNotEqual: m = V::andnot(V::eq32(d, oldDepth), m); break;
      case kRasterGreaterEqual: m = V::andnot(V::gt32(oldDepth, d), m); break;
      default: break;
    }
    if (EARLY_OUT && V::none(m)) return;
    if (DEPTH_WRITE) at.storeDepth(V::select(m, d, oldDepth));

    // Colour: 16.16 channels to 0..255 in 16-bit lanes, two pixels to each
    // 128 bits.
    I s01 = V::channels255(V::srai32(c, 16), V::srai32(V::add32(c, step1), 16));
    I s23 = V::channels255(V::srai32(V::add32(c, step2), 16), V::srai32(V::add32(c, step3), 16));

    if (FOG) {
      // (d >> 15) - 32768 clamped to the table, in the low 16 bits of each
      // lane: the same index as rasterFogIndex.
      const I idx = V::min16(V::subsu16(V::srli32(d, kFogLutShift), fogBase), fogLast);
      I f01, f23;  // each pixel's amount in its B, G, R lanes, as s01 and s23 hold them
      fog.template pick<RUN>(idx, &f01, &f23);
      s01 = mix(s01, V::sub16(v255, f01), fogColor, f01);
      s23 = mix(s23, V::sub16(v255, f23), fogColor, f23);
    }

    const I dst = at.loadColor();
    if (BLEND) {
      const I d01 = V::unpacklo8(dst, zero), d23 = V::unpackhi8(dst, zero);
      const I a01 = V::or_(V::alphaInBGR(s01), alphaOne), a23 = V::or_(V::alphaInBGR(s23), alphaOne);
      s01 = mix(s01, a01, d01, V::sub16(v255, a01));
      s23 = mix(s23, a23, d23, V::sub16(v255, a23));
    }
    at.storeColor(V::select(m, V::packus16(s01, s23), dst));
  }
};
