// Two inversions side by side. Each is a chain of about 130 dependent
// squarings, which leaves the multiplier idle for most of every step; done in
// alternation (InvertPair), the processor runs both chains side by side for
// little more than the time of the longer. Every step but the last is loose
// (lib/field/kernel_arithmetic.h), which shortens the chain.
#pragma once

#include <cstdint>

#include "lib/field/fixed_field.h"

namespace velmora {

// x := x^-1 modulo A's modulus and y := y^-1 modulo B's (0 gives 0), as
// A::Invert and B::Invert compute them, in constant time: the exponents are
// public constants, so their bits choose the steps, never the values.
template <typename A, typename B>
void InvertPair(typename A::Element& x, typename B::Element& y) {
  static constexpr fixed_field::InversionWindows kA =
      fixed_field::InversionWindowsOf(A::kModulusLow - 2);
  static constexpr fixed_field::InversionWindows kB =
      fixed_field::InversionWindowsOf(B::kModulusLow - 2);
  typename A::Element oddA[8];
  typename B::Element oddB[8];
  oddA[0] = x;
  oddB[0] = y;
  const typename A::Element x2 = A::SquareLoose(x);
  const typename B::Element y2 = B::SquareLoose(y);
  for (int i = 1; i < 8; ++i) {
    if (i < kA.oddPowers) oddA[i] = A::MultiplyLoose(oddA[i - 1], x2);
    if (i < kB.oddPowers) oddB[i] = B::MultiplyLoose(oddB[i - 1], y2);
  }
  // x^(2^64 - 1) by doubling the run of ones: 2, 4, ..., 64.
  typename A::Element r = A::MultiplyLoose(x2, x);
  typename B::Element s = B::MultiplyLoose(y2, y);
  for (int ones = 2; ones < 64; ones *= 2) {
    const typename A::Element rOnes = r;
    const typename B::Element sOnes = s;
    for (int i = 0; i < ones; ++i) {
      r = A::SquareLoose(r);
      s = B::SquareLoose(s);
    }
    r = A::MultiplyLoose(r, rOnes);
    s = B::MultiplyLoose(s, sOnes);
  }
  // The lower 64 bits: one squaring per bit, a product where a window ends.
  for (int i = 63; i >= 0; --i) {
    r = A::SquareLoose(r);
    s = B::SquareLoose(s);
    if (kA.windowAt[i] != 0) r = A::MultiplyLoose(r, oddA[kA.windowAt[i] - 1]);
    if (kB.windowAt[i] != 0) s = B::MultiplyLoose(s, oddB[kB.windowAt[i] - 1]);
  }
  x = A::ReduceOnce(r);
  y = B::ReduceOnce(s);
}

}  // namespace velmora
