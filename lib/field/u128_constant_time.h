#pragma once

#include <cstdint>

#include "lib/field/u128.h"

namespace velmora {

// Comparisons of U128 values that may be secret. A mask is all ones for true
// and zero for false. Each routine runs in time independent of its operands and
// reads the same memory whatever they hold.

// Hides a mask's value from the optimiser, so that it cannot turn the
// arithmetic on it back into a branch.
inline std::uint32_t MaskBarrier(std::uint32_t mask) {
  __asm__("" : "+r"(mask));
  return mask;
}

// All ones when `word` is nonzero.
inline std::uint32_t WordNonzeroMask(std::uint32_t word) {
  return MaskBarrier(0u - ((word | (0u - word)) >> 31));
}

// All ones when x = 0.
inline std::uint32_t U128ZeroMask(const U128& x) {
  return ~WordNonzeroMask(x.limb[0] | x.limb[1] | x.limb[2] | x.limb[3]);
}

// All ones when a = b.
inline std::uint32_t U128EqualMask(const U128& a, const U128& b) {
  return ~WordNonzeroMask((a.limb[0] ^ b.limb[0]) | (a.limb[1] ^ b.limb[1]) |
                          (a.limb[2] ^ b.limb[2]) | (a.limb[3] ^ b.limb[3]));
}

// All ones when a < b (unsigned): the borrow out of a - b.
inline std::uint32_t U128LessMask(const U128& a, const U128& b) {
  std::uint64_t t = 0;
  for (int i = 0; i < 4; ++i) t = std::uint64_t{a.limb[i]} - b.limb[i] - ((t >> 32) & 1);
  return MaskBarrier(0u - static_cast<std::uint32_t>((t >> 32) & 1));
}

}  // namespace velmora
