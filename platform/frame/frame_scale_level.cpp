// ExpandFrameScaled for one code level: this file is compiled once per
// level, with its -march and SPIRAL_CODE_LEVEL naming it. With SSSE3 (v2)
// the palette lookup is a byte shuffle of 16 pixels at a time, one shuffle
// per byte of the colours; with AVX2 (v3) of 32. Each row of the frame is turned
// into colours once, widened by the scale while it is stored, and the
// scale - 1 rows below are copies of it. Frames are compared for their
// changes 32 attributes at a time, by the same shuffles, and the changes
// kept by blocks of kChangeBlock columns.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/frame/frame_scale.h"

#if defined(__SSSE3__)
#include <immintrin.h>
#endif

#ifndef SPIRAL_CODE_LEVEL
#error "SPIRAL_CODE_LEVEL names the level this copy is compiled for"
#endif

namespace spiral {
namespace {

// Bit counts, by the compiler's builtins: the library's would be shared
// inline functions, which this file must not define (see
// cmake/CodeLevels.cmake). As std::countr_zero and the like, of all 64 bits.
int TrailingZeros(uint64_t v) {
  return v == 0 ? 64 : __builtin_ctzll(v);
}
int TrailingOnes(uint64_t v) {
  return TrailingZeros(~v);
}
int LeadingZeros(uint64_t v) {
  return v == 0 ? 64 : __builtin_clzll(v);
}

// Columns [begin, end) of a row of attributes to colours.
void RowColours(const uint8_t* src, const uint32_t* colours, uint32_t* out, int begin, int end) {
  int x = begin;
#if defined(__SSSE3__)
  // One 16-byte table per byte of the colours: byte i of planes[c] is byte c
  // of colour i (of an ARGB colour, 0 is blue and 3 alpha).
  alignas(16) uint8_t planes[4][16];
  for (int i = 0; i < kPaletteSize; ++i)
    for (int c = 0; c < 4; ++c) planes[c][i] = static_cast<uint8_t>(colours[i] >> (8 * c));
  const __m128i low_nibbles = _mm_set1_epi8(0x0F);
#if defined(__AVX2__)
  const __m256i b32 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<__m128i*>(planes[0])));
  const __m256i g32 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<__m128i*>(planes[1])));
  const __m256i r32 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<__m128i*>(planes[2])));
  const __m256i a32 =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<__m128i*>(planes[3])));
  const __m256i nib32 = _mm256_set1_epi8(0x0F);
  for (; x + 32 <= end; x += 32) {
    const __m256i idx =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x)), nib32);
    const __m256i b = _mm256_shuffle_epi8(b32, idx), g = _mm256_shuffle_epi8(g32, idx);
    const __m256i r = _mm256_shuffle_epi8(r32, idx), a = _mm256_shuffle_epi8(a32, idx);
    // Within each 128-bit lane: pixels 0-7 and 8-15 of that lane's 16.
    const __m256i bg_lo = _mm256_unpacklo_epi8(b, g), bg_hi = _mm256_unpackhi_epi8(b, g);
    const __m256i ra_lo = _mm256_unpacklo_epi8(r, a), ra_hi = _mm256_unpackhi_epi8(r, a);
    const __m256i p0 = _mm256_unpacklo_epi16(bg_lo, ra_lo);  // pixels 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(bg_lo, ra_lo);  // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(bg_hi, ra_hi);  // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(bg_hi, ra_hi);  // 12-15 | 28-31
    __m256i* o = reinterpret_cast<__m256i*>(out + x);
    _mm256_storeu_si256(o + 0, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
  }
#endif
  const __m128i b16 = _mm_load_si128(reinterpret_cast<__m128i*>(planes[0]));
  const __m128i g16 = _mm_load_si128(reinterpret_cast<__m128i*>(planes[1]));
  const __m128i r16 = _mm_load_si128(reinterpret_cast<__m128i*>(planes[2]));
  const __m128i a16 = _mm_load_si128(reinterpret_cast<__m128i*>(planes[3]));
  for (; x + 16 <= end; x += 16) {
    const __m128i idx =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)), low_nibbles);
    const __m128i b = _mm_shuffle_epi8(b16, idx), g = _mm_shuffle_epi8(g16, idx);
    const __m128i r = _mm_shuffle_epi8(r16, idx), a = _mm_shuffle_epi8(a16, idx);
    const __m128i bg_lo = _mm_unpacklo_epi8(b, g), bg_hi = _mm_unpackhi_epi8(b, g);
    const __m128i ra_lo = _mm_unpacklo_epi8(r, a), ra_hi = _mm_unpackhi_epi8(r, a);
    __m128i* o = reinterpret_cast<__m128i*>(out + x);
    _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg_hi, ra_hi));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg_hi, ra_hi));
  }
#endif
  for (; x < end; ++x) out[x] = colours[src[x] & 0x0F];
}

// Columns [begin, end) of a row of colours widened by the scale.
void Widen(const uint32_t* row, uint32_t* out, int scale, int begin, int end) {
  if (scale == 1) {
    std::memcpy(out + begin, row + begin, static_cast<size_t>(end - begin) * sizeof(uint32_t));
    return;
  }
  if (scale == 2) {
    int x = begin;
#if defined(__AVX2__)
    const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    for (; x + 8 <= end; x += 8) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
      __m256i* o = reinterpret_cast<__m256i*>(out + 2 * x);
      _mm256_storeu_si256(o, _mm256_permutevar8x32_epi32(v, first));
      _mm256_storeu_si256(o + 1, _mm256_permutevar8x32_epi32(v, second));
    }
#elif defined(__SSSE3__)
    for (; x + 4 <= end; x += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      __m128i* o = reinterpret_cast<__m128i*>(out + 2 * x);
      _mm_storeu_si128(o, _mm_unpacklo_epi32(v, v));
      _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(v, v));
    }
#endif
    for (; x < end; ++x) {
      const uint64_t two = uint64_t{row[x]} << 32 | row[x];
      std::memcpy(out + 2 * x, &two, sizeof two);
    }
    return;
  }
  int x = begin;
#if defined(__AVX2__)
  // Eight pixels make `scale` vectors of eight; lane i of vector j takes
  // pixel (8j + i) / scale.
  __m256i pick[kMaxFrameScale];
  for (int j = 0; j < scale; ++j) {
    alignas(32) int32_t lanes[8];
    for (int i = 0; i < 8; ++i) lanes[i] = (8 * j + i) / scale;
    pick[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
  }
  for (; x + 8 <= end; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    __m256i* o = reinterpret_cast<__m256i*>(out + x * scale);
    for (int j = 0; j < scale; ++j)
      _mm256_storeu_si256(o + j, _mm256_permutevar8x32_epi32(v, pick[j]));
  }
#elif defined(__SSSE3__)
  // Four pixels make `scale` vectors of four, by byte shuffles.
  __m128i pick[kMaxFrameScale];
  for (int j = 0; j < scale; ++j) {
    alignas(16) uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
      bytes[i] = static_cast<uint8_t>((4 * j + i / 4) / scale * 4 + i % 4);
    pick[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  }
  for (; x + 4 <= end; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    __m128i* o = reinterpret_cast<__m128i*>(out + x * scale);
    for (int j = 0; j < scale; ++j) _mm_storeu_si128(o + j, _mm_shuffle_epi8(v, pick[j]));
  }
#endif
  for (; x < end; ++x)
    for (int k = 0; k < scale; ++k) out[x * scale + k] = row[x];
}

#if defined(__AVX2__)
// `count` colours of a row at scale 1 or 2 into all the
// output rows they make, by streaming stores: the window's buffer is read
// by the display server, on another core, and a store that does not first
// fetch the line it writes saves moving each line back from there. The
// output rows and their pitch are 32-byte aligned.
void StreamRows(const uint32_t* row, uint8_t* out, ptrdiff_t pitch, int scale, int count) {
  if (scale == 1) {
    for (int x = 0; x < count; x += 8)
      _mm256_stream_si256(reinterpret_cast<__m256i*>(out) + x / 8,
                          _mm256_load_si256(reinterpret_cast<const __m256i*>(row + x)));
    return;
  }
  const __m256i first = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
  const __m256i second = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  auto* top = reinterpret_cast<__m256i*>(out);
  auto* below = reinterpret_cast<__m256i*>(out + pitch);
  for (int x = 0; x < count; x += 8) {
    const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(row + x));
    const __m256i a = _mm256_permutevar8x32_epi32(v, first);
    const __m256i b = _mm256_permutevar8x32_epi32(v, second);
    _mm256_stream_si256(top + x / 4, a);
    _mm256_stream_si256(top + x / 4 + 1, b);
    _mm256_stream_si256(below + x / 4, a);
    _mm256_stream_si256(below + x / 4 + 1, b);
  }
}
#endif

void Expand(const FrameView& frame, const uint32_t* colours, void* dst, int pitch_bytes, int scale,
            const FrameChanges* changes) {
  if (scale < 1 || scale > kMaxFrameScale) return;
  alignas(32) uint32_t row[kScreenWidth];
  const ptrdiff_t pitch = pitch_bytes;
  uint8_t* out = static_cast<uint8_t*>(dst);
  const uint8_t* src = frame.pixels;
#if defined(__AVX2__)
  const bool stream =
      scale <= 2 && ((reinterpret_cast<uintptr_t>(dst) | static_cast<uintptr_t>(pitch)) & 31) == 0;
#endif
  for (int y = 0; y < kScreenHeight; ++y, src += kScreenWidth, out += pitch * scale) {
    // Each run of set blocks is written as one span (a whole row without
    // changes to go by).
    for (int word = 0; word < (changes ? kChangeWords : 1); ++word) {
      uint64_t left_to_do = changes ? changes->blocks[y][word] : 1;
      while (left_to_do != 0) {
        const int first = TrailingZeros(left_to_do);
        const int count = TrailingOnes(left_to_do >> first);
        left_to_do &= left_to_do + (left_to_do & (0 - left_to_do));  // the run cleared
        const int begin = changes ? (word * 64 + first) * kChangeBlock : 0;
        const int end = changes ? (word * 64 + first + count) * kChangeBlock : kScreenWidth;
        RowColours(src, colours, row, begin, end);
#if defined(__AVX2__)
        // Only whole 64-byte lines are streamed: a part of one would be
        // written to memory on its own, slower than a plain store.
        if (stream && (scale == 2 || ((begin | end) & 15) == 0)) {
          StreamRows(row + begin, out + static_cast<ptrdiff_t>(begin) * scale * 4, pitch, scale,
                     end - begin);
          continue;
        }
#endif
        Widen(row, reinterpret_cast<uint32_t*>(out), scale, begin, end);
        // The rows below are copies of the first.
        const size_t from = static_cast<size_t>(begin) * scale * sizeof(uint32_t);
        const size_t bytes = static_cast<size_t>(end - begin) * scale * sizeof(uint32_t);
        for (int k = 1; k < scale; ++k) std::memcpy(out + k * pitch + from, out + from, bytes);
      }
    }
  }
#if defined(__AVX2__)
  // The streamed stores are seen by others before anything stored after.
  if (stream) _mm_sfence();
#endif
}

// Which of 32 pixels of a row show other colours in `now` than in
// `before`, as bit i for pixel i: those whose attribute differs, or is one
// whose colour changed (`recoloured` has 0xFF at those attributes).
class ChunkCompare {
 public:
  explicit ChunkCompare(const uint8_t (&recoloured)[kPaletteSize], bool any)
      : recoloured_(recoloured), any_(any) {
#if defined(__AVX2__)
    lut_ =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(recoloured)));
#elif defined(__SSSE3__)
    lut_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(recoloured));
#endif
  }

  uint32_t Changed(const uint8_t* now, const uint8_t* before) const {
#if defined(__AVX2__)
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before));
    const __m256i same = _mm256_cmpeq_epi8(a, b);
    const __m256i recoloured =
        _mm256_shuffle_epi8(lut_, _mm256_and_si256(a, _mm256_set1_epi8(0x0F)));
    return ~static_cast<uint32_t>(_mm256_movemask_epi8(same)) |
           static_cast<uint32_t>(_mm256_movemask_epi8(recoloured));
#elif defined(__SSSE3__)
    uint32_t changed = 0;
    for (int half = 0; half < 32; half += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(now + half));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + half));
      const __m128i recoloured = _mm_shuffle_epi8(lut_, _mm_and_si128(a, _mm_set1_epi8(0x0F)));
      const uint32_t half_changed =
          (~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) |
           static_cast<uint32_t>(_mm_movemask_epi8(recoloured))) &
          0xFFFF;
      changed |= half_changed << half;
    }
    return changed;
#else
    if (!any_ && std::memcmp(now, before, 32) == 0) return 0;
    uint32_t changed = 0;
    for (int i = 0; i < 32; ++i)
      if (now[i] != before[i] || recoloured_[now[i] & 0x0F]) changed |= uint32_t{1} << i;
    return changed;
#endif
  }

 private:
  [[maybe_unused]] const uint8_t (&recoloured_)[kPaletteSize];
  [[maybe_unused]] bool any_;
#if defined(__AVX2__)
  __m256i lut_;
#elif defined(__SSSE3__)
  __m128i lut_;
#endif
};

void FindChanges(const FrameView& now, const FrameView& before,
                 const uint8_t (&recoloured)[kPaletteSize], FrameChanges* changes) {
  bool any = false;
  for (const uint8_t r : recoloured) any |= r != 0;
  const ChunkCompare compare(recoloured, any);
  constexpr int kPerChunk = 32 / kChangeBlock;  // blocks in 32 pixels
  constexpr uint32_t kBlockPixels = static_cast<uint32_t>((uint64_t{1} << kChangeBlock) - 1);
  int left = kScreenWidth, right = 0, top = kScreenHeight, bottom = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* a = now.pixels + static_cast<ptrdiff_t>(y) * kScreenWidth;
    const uint8_t* b = before.pixels + static_cast<ptrdiff_t>(y) * kScreenWidth;
    uint64_t* blocks = changes->blocks[y];
    for (int w = 0; w < kChangeWords; ++w) blocks[w] = 0;
    for (int x = 0; x < kScreenWidth; x += 32) {
      const uint32_t changed = compare.Changed(a + x, b + x);
      if (changed == 0) continue;
      for (int j = 0; j < kPerChunk; ++j)
        if ((changed >> (j * kChangeBlock) & kBlockPixels) != 0) {
          const int k = x / kChangeBlock + j;
          blocks[k / 64] |= uint64_t{1} << (k % 64);
        }
    }
    int first = -1, last = -1;
    for (int w = 0; w < kChangeWords; ++w) {
      if (blocks[w] == 0) continue;
      if (first < 0) first = w * 64 + TrailingZeros(blocks[w]);
      last = w * 64 + 63 - LeadingZeros(blocks[w]);
    }
    if (first < 0) continue;
    if (first * kChangeBlock < left) left = first * kChangeBlock;
    if ((last + 1) * kChangeBlock > right) right = (last + 1) * kChangeBlock;
    if (top == kScreenHeight) top = y;
    bottom = y + 1;
  }
  if (top >= bottom) left = right = top = bottom = 0;
  changes->left = left;
  changes->right = right;
  changes->top = top;
  changes->bottom = bottom;
}

}  // namespace

template <>
[[gnu::flatten]] void ExpandFrameScaledAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(
    const FrameView& frame, const uint32_t* colours, void* dst, int pitch_bytes, int scale,
    const FrameChanges* changes) {
  Expand(frame, colours, dst, pitch_bytes, scale, changes);
}

template <>
[[gnu::flatten]] void FindFrameChangesAtLevel<CodeLevel::SPIRAL_CODE_LEVEL>(
    const FrameView& now, const FrameView& before, const uint8_t (&recoloured)[kPaletteSize],
    FrameChanges* changes) {
  FindChanges(now, before, recoloured, changes);
}

}  // namespace spiral
