// The 64-bit arithmetic path's view of U128: two 64-bit words, the low one
// holding limbs 0 and 1. Values are moved with memcpy, never through a
// type-punned pointer, and stay in registers in between. Only the 64-bit path
// includes this header (it needs unsigned __int128 and a little-endian machine).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "lib/u128.h"

static_assert(std::endian::native == std::endian::little,
              "two adjacent 32-bit limbs form one 64-bit word only on little-endian machines");

namespace velmora::words {

using Word = std::uint64_t;
__extension__ typedef unsigned __int128
    Wide;  // GCC and Clang; __extension__ keeps -Wpedantic quiet

inline Wide Load(const U128& x) {
  Wide w;
  std::memcpy(&w, x.limb, sizeof w);
  return w;
}

inline void Store(Wide w, U128& x) {
  std::memcpy(x.limb, &w, sizeof w);
}

constexpr Word Low(Wide w) {
  return static_cast<Word>(w);
}

constexpr Word High(Wide w) {
  return static_cast<Word>(w >> 64);
}

constexpr Wide Join(Word high, Word low) {
  return (Wide{high} << 64) | low;
}

// All ones for bit 1, zero for bit 0. The empty asm hides the value from the
// optimiser, so masked selects are not turned back into branches.
inline Word MaskOf(Word bit) {
  Word mask = Word{0} - bit;
  __asm__("" : "+r"(mask));
  return mask;
}

// ifSet where mask is all ones, ifClear where it is zero. Constant time.
inline Wide Select(Word mask, Wide ifSet, Wide ifClear) {
  return Join((High(ifSet) & mask) | (High(ifClear) & ~mask),
              (Low(ifSet) & mask) | (Low(ifClear) & ~mask));
}

// x with both words masked.
inline Wide Masked(Wide x, Word mask) {
  return Join(High(x) & mask, Low(x) & mask);
}

// A 128-bit result and the bit that left it: the carry of a sum, the borrow
// of a difference. Both come from a comparison, which compilers turn into the
// carry flag (setc, adc, sbb), not a branch, from -O1 up; the overflow
// builtins become a branch at -O1.
struct Carried {
  Wide value;
  Word bit;
};

inline Carried AddWithCarry(Wide a, Wide b) {
  const Wide sum = a + b;
  return {sum, Word{sum < a}};
}

inline Carried SubtractWithBorrow(Wide a, Wide b) {
  return {a - b, Word{a < b}};
}

struct Product {
  Wide low;
  Wide high;
};

// a * b, all 256 bits, from four 64x64->128-bit multiplies. Constant time.
inline Product Multiply(Wide a, Wide b) {
  const Word a0 = Low(a), a1 = High(a), b0 = Low(b), b1 = High(b);
  const Wide p00 = Wide{a0} * b0;
  const Wide p01 = Wide{a0} * b1;
  const Wide p10 = Wide{a1} * b0;
  const Wide p11 = Wide{a1} * b1;
  const Wide middle = Wide{High(p00)} + Low(p01) + Low(p10);  // below 3 * 2^64
  return {Join(Low(middle), Low(p00)), p11 + High(p01) + High(p10) + High(middle)};
}

}  // namespace velmora::words
