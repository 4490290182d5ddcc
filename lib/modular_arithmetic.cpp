#include "lib/modular_arithmetic.h"

#include "lib/contract.h"
#include "lib/u128_constant_time.h"
#include "primitives/secure_wipe.h"

// Limbs in flight live in locals, which optimised builds keep in registers;
// every value that needs memory has its field in a scratch record and is wiped.

namespace velmora {
namespace {

// out := a + b over 128 bits; returns the carry out. out may alias a and/or b.
inline std::uint32_t Add(const U128& a, const U128& b, U128& out) {
  std::uint64_t t = std::uint64_t{a.limb[0]} + b.limb[0];
  out.limb[0] = static_cast<std::uint32_t>(t);
  t = std::uint64_t{a.limb[1]} + b.limb[1] + (t >> 32);
  out.limb[1] = static_cast<std::uint32_t>(t);
  t = std::uint64_t{a.limb[2]} + b.limb[2] + (t >> 32);
  out.limb[2] = static_cast<std::uint32_t>(t);
  t = std::uint64_t{a.limb[3]} + b.limb[3] + (t >> 32);
  out.limb[3] = static_cast<std::uint32_t>(t);
  return static_cast<std::uint32_t>(t >> 32);
}

// out := a - b over 128 bits; returns the borrow out. out may alias a and/or b.
// A limb difference that goes below zero wraps the 64-bit t, so bit 32 of t is
// the borrow.
inline std::uint32_t Subtract(const U128& a, const U128& b, U128& out) {
  std::uint64_t t = std::uint64_t{a.limb[0]} - b.limb[0];
  out.limb[0] = static_cast<std::uint32_t>(t);
  t = std::uint64_t{a.limb[1]} - b.limb[1] - ((t >> 32) & 1);
  out.limb[1] = static_cast<std::uint32_t>(t);
  t = std::uint64_t{a.limb[2]} - b.limb[2] - ((t >> 32) & 1);
  out.limb[2] = static_cast<std::uint32_t>(t);
  t = std::uint64_t{a.limb[3]} - b.limb[3] - ((t >> 32) & 1);
  out.limb[3] = static_cast<std::uint32_t>(t);
  return static_cast<std::uint32_t>((t >> 32) & 1);
}

// out := (a + b) mod m. Subtracts m from the 129-bit sum twice wherever it does
// not go below zero, since a + b < 2^129 < 3m; each subtraction is kept or
// dropped by a mask, not a branch.
inline void AddReduced(const U128& a, const U128& b, U128& out) {
  U128 sum;
  std::uint32_t carry = Add(a, b, sum);
  for (int i = 0; i < 2; ++i) {
    U128 difference;
    const std::uint32_t borrow = Subtract(sum, modularScratch.modulus, difference);
    const std::uint32_t keep = (carry | (borrow ^ 1u)) & 1u;  // sum >= m
    U128ConditionalMove(difference, sum, MaskBarrier(0u - keep));
    carry -= borrow & keep;
  }
  out = sum;
}

// The modulus where mask is all ones, else 0.
inline U128 MaskedModulus(std::uint32_t mask) {
  const U128& m = modularScratch.modulus;
  return U128{{m.limb[0] & mask, m.limb[1] & mask, m.limb[2] & mask, m.limb[3] & mask}};
}

}  // namespace

void SelectModulus(const U128& modulus) {
  VELMORA_EXPECTS((modulus.limb[0] & 1u) == 1u);
  VELMORA_EXPECTS(modulus.limb[2] == 0xffffffff && modulus.limb[3] == 0xffffffff);
  modularScratch.modulus = modulus;
  // An odd modulus has a nonzero low limb, so no borrow crosses the limbs.
  modularScratch.complement.limb[0] = 0u - modulus.limb[0];
  modularScratch.complement.limb[1] = ~modulus.limb[1];
  modularScratch.complement.limb[2] = ~modulus.limb[2];
  modularScratch.complement.limb[3] = ~modulus.limb[3];
}

void ModReduceOnce(U128& x) {
  VELMORA_EXPECTS(ModulusSelected());
  U128 difference;
  const std::uint32_t borrow = Subtract(x, modularScratch.modulus, difference);
  U128ConditionalMove(difference, x, MaskBarrier(borrow - 1u));  // no borrow: x >= m
}

void ModAdd(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  AddReduced(a, b, out);
}

void ModAddWord(const U128& a, std::uint32_t w, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  const U128 word{{w, 0, 0, 0}};
  AddReduced(a, word, out);
}

void ModSub(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  const std::uint32_t borrow = Subtract(a, b, out);
  Add(out, MaskedModulus(MaskBarrier(0u - borrow)), out);  // the carry out cancels the borrow
}

void ModHalve(U128& x) {
  VELMORA_EXPECTS(ModIsReduced(x));
  // x + m is even when x is odd; the sum's carry becomes the top bit.
  const std::uint32_t carry = Add(x, MaskedModulus(MaskBarrier(0u - (x.limb[0] & 1u))), x);
  U128ShiftRight(x);
  x.limb[3] |= carry << 31;
}

void ModReduceWide(const U256& x, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  VELMORA_EXPECTS(!Overlap(out, x.high));
  // x = H * 2^128 + L is congruent to H * c + L. With c < 2^64 the first fold
  // leaves H < 2^64 and the second leaves H = 0. Both folds run whatever x is (a
  // fold of H = 0 adds 0), and ModAdd reduces fully, so out ends below m.
  U256& fold = modularScratch.fold;
  U128Copy(x.low, out);
  U128Multiply(x.high, modularScratch.complement, fold);
  ModAdd(fold.low, out, out);
  U128Multiply(fold.high, modularScratch.complement, fold);
  ModAdd(fold.low, out, out);
  SecureWipe(fold);
}

void ModMul(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  U128Multiply(a, b, wideTemporaries.product);
  ModReduceWide(wideTemporaries.product, out);
  SecureWipe(wideTemporaries.product);
}

void ModInverse(U128& x) {
  VELMORA_EXPECTS(ModulusSelected());
  // Binary extended Euclid; throughout x1 * x = u and x2 * x = v (mod m).
  U128& u = modularScratch.inverseU;
  U128& v = modularScratch.inverseV;
  U128& x1 = modularScratch.inverseX1;
  U128& x2 = modularScratch.inverseX2;
  U128Copy(x, u);
  U128Copy(modularScratch.modulus, v);
  x1 = U128{{1, 0, 0, 0}};
  U128Clear(x2);
  // u reaches 0 only when x was 0; u = v ends the loop at gcd(x, m), which is
  // 1 unless m divides x, and then x2 is still 0.
  while (!U128IsZero(u)) {
    while ((u.limb[0] & 1u) == 0) {
      U128ShiftRight(u);
      ModHalve(x1);
    }
    while ((v.limb[0] & 1u) == 0) {
      U128ShiftRight(v);
      ModHalve(x2);
    }
    const int order = U128Compare(u, v);
    if (order == 0) break;
    if (order > 0) {
      ModSub(u, v, u);  // u > v: a plain subtraction
      ModSub(x1, x2, x1);
    } else {
      ModSub(v, u, v);
      ModSub(x2, x1, x2);
    }
  }
  U128Copy(x2, x);
  U128Clear(u);
  U128Clear(v);
  U128Clear(x1);
  U128Clear(x2);
}

void DigestToScalar(std::span<const std::uint8_t, 20> digest, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  // Word i is digest bytes 4i..4i+3, big-endian; word 0 is the most significant.
  const auto word = [&digest](int i) {
    return std::uint32_t{digest[4 * i]} << 24 | std::uint32_t{digest[4 * i + 1]} << 16 |
           std::uint32_t{digest[4 * i + 2]} << 8 | std::uint32_t{digest[4 * i + 3]};
  };
  U256& wide = wideTemporaries.digestWide;
  wide.low = U128{{word(4), word(3), word(2), word(1)}};
  wide.high = U128{{word(0), 0, 0, 0}};
  ModReduceWide(wide, out);
  SecureWipe(wide);
}

}  // namespace velmora
