// The block loop of the SHA-extensions compression, written over the four SHA
// instructions as a template parameter: the library instantiates it with the
// instructions themselves (sha1_extensions.cpp), and a test with a model of
// them, so the lane order, the schedule and the E chaining are checked on
// processors without the extensions too.
#pragma once

#include "primitives/sha1_extensions.h"

#if VELMORA_SHA1_EXTENSIONS
#include <immintrin.h>

#include <cstdint>
#include <utility>

// Each function that uses the instructions carries the target attribute, so the
// rest of the build keeps the baseline instruction set and runs on any x86.
#define VELMORA_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))
#define VELMORA_SHA_INLINE VELMORA_SHA_TARGET inline __attribute__((always_inline))

namespace velmora::sha1_extensions {

// The instructions, as the library runs them.
struct ShaInstructions {
  template <int function>
  VELMORA_SHA_INLINE static __m128i Rounds4(__m128i abcd, __m128i eAndWords) {
    return _mm_sha1rnds4_epu32(abcd, eAndWords, function);
  }
  VELMORA_SHA_INLINE static __m128i NextE(__m128i abcd, __m128i words) {
    return _mm_sha1nexte_epu32(abcd, words);
  }
  VELMORA_SHA_INLINE static __m128i Message1(__m128i a, __m128i b) {
    return _mm_sha1msg1_epu32(a, b);
  }
  VELMORA_SHA_INLINE static __m128i Message2(__m128i a, __m128i b) {
    return _mm_sha1msg2_epu32(a, b);
  }
};

// Rounds 4g..4g+3. w[g % 4] holds the schedule words W[4g-16..4g-13] on entry
// and W[4g..4g+3] after (W[4g] in the highest lane); the other three slots hold
// the three groups before, so the slots rotate like the working words of the
// portable steps. `e` is the working value four rounds back (for group 0, E
// alone in the highest lane); NextE turns it into this group's E plus words.
template <typename Sha, int g>
VELMORA_SHA_INLINE void Rounds(__m128i& abcd, __m128i& e, __m128i (&w)[4],
                               const std::uint8_t* block, __m128i byteSwap) {
  __m128i& words = w[g % 4];
  if constexpr (g < 4) {
    words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)),
                             byteSwap);
  } else {
    words = Sha::Message2(_mm_xor_si128(Sha::Message1(words, w[(g + 1) % 4]), w[(g + 2) % 4]),
                          w[(g + 3) % 4]);
  }
  const __m128i eAndWords = g == 0 ? _mm_add_epi32(e, words) : Sha::NextE(e, words);
  e = abcd;
  abcd = Sha::template Rounds4<g / 5>(abcd, eAndWords);
}

template <typename Sha, int... g>
VELMORA_SHA_INLINE void AllRounds(__m128i& abcd, __m128i& e, __m128i (&w)[4],
                                  const std::uint8_t* block, __m128i byteSwap,
                                  std::integer_sequence<int, g...>) {
  (Rounds<Sha, g>(abcd, e, w, block, byteSwap), ...);
}

// chainingValue := the chaining value after the `blocks` 64-byte blocks at
// `data`, as Sha1CompressWithExtensions describes.
template <typename Sha>
VELMORA_SHA_INLINE void CompressBlocks(std::uint32_t chainingValue[5], const std::uint8_t* data,
                                       std::uint32_t blocks) {
  // Bytes 15..0 reversed: big-endian words, the first word of the block in the
  // highest lane, as the round instruction takes them.
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607, 0x08090a0b0c0d0e0f);
  // A in the highest lane, D in the lowest; E alone in the highest lane.
  __m128i abcd =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chainingValue)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(chainingValue[4]), 0, 0, 0);

  for (; blocks != 0; --blocks, data += 64) {
    const __m128i abcdBefore = abcd;
    const __m128i eBefore = e;
    __m128i w[4];
    AllRounds<Sha>(abcd, e, w, data, byteSwap, std::make_integer_sequence<int, 20>{});
    // e is the working value four rounds back; rotated, it is the final E.
    e = Sha::NextE(e, eBefore);
    abcd = _mm_add_epi32(abcd, abcdBefore);
  }

  _mm_storeu_si128(reinterpret_cast<__m128i*>(chainingValue), _mm_shuffle_epi32(abcd, 0x1B));
  chainingValue[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

}  // namespace velmora::sha1_extensions

#endif
