// The portable arithmetic kernel: 32-bit limbs and 32x32->64-bit multiplies,
// for every target (the only kernel where the compiler has no unsigned
// __int128). Plain value routines over a Modulus record, constexpr, so the
// compiler can run them too (the base-point table) and a caller may pass a
// constant modulus. Values in flight are locals; nothing is kept elsewhere.
// All but Inverse run in time independent of their operands' values, with no
// branch and no memory address chosen by them. Preconditions are the caller's
// (modular_arithmetic.h checks them); the results are those documented there.
#pragma once

#include <cstdint>
#include <type_traits>

#include "lib/binary_inverse.h"
#include "lib/modulus.h"
#include "lib/u128.h"

namespace velmora::portable {

// Hides a mask's value from the optimiser, so that it cannot turn the
// arithmetic on it back into a branch. Nothing to hide from the compiler's
// own evaluation.
constexpr std::uint32_t Barrier(std::uint32_t mask) {
  if (!std::is_constant_evaluated()) __asm__("" : "+r"(mask));
  return mask;
}

// out := a + b over 128 bits; returns the carry out. out may alias a and/or b.
constexpr std::uint32_t AddCarry(const U128& a, const U128& b, U128& out) {
  std::uint64_t t = 0;
  for (int i = 0; i < 4; ++i) {
    t = std::uint64_t{a.limb[i]} + b.limb[i] + (t >> 32);
    out.limb[i] = static_cast<std::uint32_t>(t);
  }
  return static_cast<std::uint32_t>(t >> 32);
}

// out := a - b over 128 bits; returns the borrow out. out may alias a and/or b.
// A limb difference below zero wraps the 64-bit t, so bit 32 of t is the borrow.
constexpr std::uint32_t SubtractBorrow(const U128& a, const U128& b, U128& out) {
  std::uint64_t t = 0;
  for (int i = 0; i < 4; ++i) {
    t = std::uint64_t{a.limb[i]} - b.limb[i] - ((t >> 32) & 1);
    out.limb[i] = static_cast<std::uint32_t>(t);
  }
  return static_cast<std::uint32_t>((t >> 32) & 1);
}

// x where mask is all ones, else 0.
constexpr U128 Masked(const U128& x, std::uint32_t mask) {
  return {{x.limb[0] & mask, x.limb[1] & mask, x.limb[2] & mask, x.limb[3] & mask}};
}

// ifSet where mask is all ones, ifClear where it is zero.
constexpr U128 Select(std::uint32_t mask, const U128& ifSet, const U128& ifClear) {
  U128 r{};
  for (int i = 0; i < 4; ++i)
    r.limb[i] = ifClear.limb[i] ^ ((ifClear.limb[i] ^ ifSet.limb[i]) & mask);
  return r;
}

// x - m when x >= m, else x; exact for x < 2m, which any 128-bit x is.
constexpr U128 ReduceOnce(const U128& x, const Modulus& m) {
  U128 difference{};
  const std::uint32_t borrow = SubtractBorrow(x, m.modulus, difference);
  return Select(Barrier(borrow - 1u), difference, x);  // no borrow: x >= m
}

// (a + b) mod m for any a, b: subtracts m from the 129-bit sum twice wherever
// it does not go below zero, since a + b < 2^129 < 3m.
constexpr U128 Add(const U128& a, const U128& b, const Modulus& m) {
  U128 sum{};
  std::uint32_t carry = AddCarry(a, b, sum);
  for (int i = 0; i < 2; ++i) {
    U128 difference{};
    const std::uint32_t borrow = SubtractBorrow(sum, m.modulus, difference);
    const std::uint32_t keep = (carry | (borrow ^ 1u)) & 1u;  // sum >= m
    sum = Select(Barrier(0u - keep), difference, sum);
    carry -= borrow & keep;
  }
  return sum;
}

// a - b, plus m when a < b; the carry out of adding m cancels the borrow.
constexpr U128 Subtract(const U128& a, const U128& b, const Modulus& m) {
  U128 difference{};
  const std::uint32_t borrow = SubtractBorrow(a, b, difference);
  AddCarry(difference, Masked(m.modulus, Barrier(0u - borrow)), difference);
  return difference;
}

// floor(x / 2).
constexpr U128 Half(const U128& x) {
  return {{(x.limb[0] >> 1) | (x.limb[1] << 31), (x.limb[1] >> 1) | (x.limb[2] << 31),
           (x.limb[2] >> 1) | (x.limb[3] << 31), x.limb[3] >> 1}};
}

// x / 2 mod m for reduced x: x + m is even when x is odd, and the sum's carry
// becomes the top bit.
constexpr U128 Halve(const U128& x, const Modulus& m) {
  U128 sum{};
  const std::uint32_t carry = AddCarry(x, Masked(m.modulus, Barrier(0u - (x.limb[0] & 1u))), sum);
  U128 half = Half(sum);
  half.limb[3] |= carry << 31;
  return half;
}

// a * b, all 256 bits, by product scanning. The column accumulator is kept
// carry-save: the low and the high 32-bit halves of the partial products are
// summed apart, so adding a product needs no carry test. A column has at most
// four products, so each sum stays below 2^34.
constexpr U256 FullProduct(const U128& a, const U128& b) {
  std::uint32_t limbs[8] = {};
  std::uint64_t low = 0, high = 0;
  for (int column = 0; column < 7; ++column) {
    for (int i = column < 4 ? 0 : column - 3; i <= column && i < 4; ++i) {
      const std::uint64_t partial = std::uint64_t{a.limb[i]} * b.limb[column - i];
      low += partial & 0xffffffff;
      high += partial >> 32;
    }
    limbs[column] = static_cast<std::uint32_t>(low);
    low = (low >> 32) + high;
    high = 0;
  }
  limbs[7] = static_cast<std::uint32_t>(low);
  return {{{limbs[0], limbs[1], limbs[2], limbs[3]}}, {{limbs[4], limbs[5], limbs[6], limbs[7]}}};
}

// x mod m, fully reduced: x = H * 2^128 + L folds to H * c + L. With c < 2^64
// the first fold leaves H < 2^64 and the second leaves H = 0; both run whatever
// x is (a fold of H = 0 adds 0), and Add reduces fully.
constexpr U128 ReduceWide(const U256& x, const Modulus& m) {
  const U256 first = FullProduct(x.high, m.complement);
  const U128 partial = Add(first.low, x.low, m);
  const U256 second = FullProduct(first.high, m.complement);
  return Add(second.low, partial, m);
}

// (a * b) mod m, fully reduced for any a, b.
constexpr U128 Multiply(const U128& a, const U128& b, const Modulus& m) {
  return ReduceWide(FullProduct(a, b), m);
}

// The steps of BinaryInverse on 32-bit limbs.
struct InverseSteps {
  using Value = U128;
  const Modulus& m;

  constexpr U128 ModulusValue() const { return m.modulus; }
  static constexpr U128 One() { return {{1, 0, 0, 0}}; }
  static constexpr U128 Zero() { return {}; }
  static constexpr bool IsZero(const U128& x) {
    return (x.limb[0] | x.limb[1] | x.limb[2] | x.limb[3]) == 0;
  }
  static constexpr bool IsEven(const U128& x) { return (x.limb[0] & 1u) == 0; }
  static constexpr bool Equal(const U128& a, const U128& b) {
    return ((a.limb[0] ^ b.limb[0]) | (a.limb[1] ^ b.limb[1]) | (a.limb[2] ^ b.limb[2]) |
            (a.limb[3] ^ b.limb[3])) == 0;
  }
  static constexpr bool Less(const U128& a, const U128& b) {
    U128 difference{};
    return SubtractBorrow(a, b, difference) != 0;
  }
  static constexpr U128 Half(const U128& x) { return portable::Half(x); }
  static constexpr U128 Minus(const U128& a, const U128& b) {
    U128 difference{};
    SubtractBorrow(a, b, difference);
    return difference;
  }
  constexpr U128 HalveModulo(const U128& x) const { return Halve(x, m); }
  constexpr U128 SubtractModulo(const U128& a, const U128& b) const { return Subtract(a, b, m); }
};

// x^-1 mod m (m prime); 0 and m give 0. Variable time.
constexpr U128 Inverse(const U128& x, const Modulus& m) {
  return BinaryInverse(InverseSteps{m}, x);
}

}  // namespace velmora::portable
