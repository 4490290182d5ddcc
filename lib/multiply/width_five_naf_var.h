// The width-5 NAF of a public scalar, for the joint multiplication.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "lib/field/u128.h"

namespace velmora {

// digits[0..] := the width-5 NAF of k (odd digits in -15..15, each nonzero digit
// followed by at least four zeros); returns the number of digits, at most 129.
// Every other entry of digits is set to 0. k is consumed. Variable time: runs of
// zeros are skipped by counting trailing zero bits, so for public k only.
template <std::size_t kRoom>
int WidthFiveNafVar(U128& k, std::int8_t (&digits)[kRoom]) {
  static_assert(kRoom >= 129);
  std::uint64_t low = (std::uint64_t{k.limb[1]} << 32) | k.limb[0];
  std::uint64_t high = (std::uint64_t{k.limb[3]} << 32) | k.limb[2];
  U128Clear(k);
  for (std::int8_t& digit : digits) digit = 0;
  // low and high hold k's bits from `at` up.
  int at = 0, length = 0;
  for (;;) {
    if (low == 0) {
      if (high == 0) return length;
      low = high;
      high = 0;
      at += 64;
    }
    const int zeros = std::countr_zero(low);
    if (zeros != 0) {
      low = (low >> zeros) | (high << (64 - zeros));
      high >>= zeros;
      at += zeros;
    }
    // The digit is low's five low bits, less 32 from 16 up: k less the digit is
    // k rounded down or up to a multiple of 32. The next four digits are 0, and
    // the count of zeros above finds them.
    const std::uint64_t up = (low >> 4) & 1;
    digits[at] = static_cast<std::int8_t>(static_cast<int>(low & 31u) - static_cast<int>(up << 5));
    length = at + 1;
    const std::uint64_t base = low & ~std::uint64_t{31};
    low = base + (up << 5);
    if (low < base && ++high == 0) {
      // Rounded up to 2^128 past `at`: only k >= 2^128 - 16 at the start does.
      digits[at + 128] = 1;
      return at + 129;
    }
  }
}

}  // namespace velmora
