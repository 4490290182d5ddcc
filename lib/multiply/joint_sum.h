// The joint sum u1 * G + u2 * Q for public u1, u2, in Jacobian form over a
// fixed field of p (PrimeFieldOver<K>): Q's odd multiples (OddMultiples), then
// one run of doublings (JointSumVar). Verification (SignatureMatchesVar) and
// the reference layer's JointMultiplyVar run it. Variable time.
#pragma once

#include <cstdint>

#include "lib/field/fixed_field.h"
#include "lib/field/u128.h"
#include "lib/group/base_point_table.h"
#include "lib/group/curve_point.h"
#include "lib/group/domain_parameters.h"
#include "lib/group/point_formulas.h"
#include "lib/multiply/joint_multiply.h"
#include "lib/multiply/width_five_naf_var.h"
#include "primitives/secure_wipe.h"

namespace velmora {

namespace joint_sum {

// The signed 5-bit digits of u1 as FixedBaseMultiply forms them, in -15..16:
// u1 = sum of digits[w] * 32^w.
inline void BaseDigitsVar(const U128& u1, std::int8_t* digits) {
  // u1 in two 64-bit words, shifted down one window at a time.
  std::uint64_t low = (std::uint64_t{u1.limb[1]} << 32) | u1.limb[0];
  std::uint64_t high = (std::uint64_t{u1.limb[3]} << 32) | u1.limb[2];
  int carry = 0;
  for (int w = 0; w < kBasePointWindows; ++w) {
    const int d = static_cast<int>(low & 31u) + carry;
    carry = d > 16 ? 1 : 0;
    digits[w] = static_cast<std::int8_t>(d - 32 * carry);
    low = (low >> kBasePointWindowBits) | (high << (64 - kBasePointWindowBits));
    high >>= kBasePointWindowBits;
  }
}

template <typename F>
using J = point_formulas::Jacobian<F>;

#if VELMORA_SPEED_OVER_SIZE
// A := 2A and, for a finite B, B := B + (x2, y2) with B != +-(x2, y2), in one
// run: Double's and Add's steps (the same formulas, 4M + 4S and 7M + 4S) in
// alternation. Each alone is a chain of dependent products that leaves the
// multiplier idle between them; side by side the processor works on both at
// once. Returns false, with A doubled but B untouched, when B is at infinity or
// B = +-(x2, y2), which Add handles. Not inlined: its many values would
// otherwise widen JointSumVar's frame, which lies above every call it makes.
template <typename F>
__attribute__((noinline)) bool DoubleBesideMixedAdd(J<F>& A, J<F>& B, const typename F::Element& x2,
                                                    const typename F::Element& y2) {
  using E = typename F::Element;
  const E delta = F::Square(A.Z);
  const E z1z1 = F::Square(B.Z);
  const E twiceY = F::AddLoose(A.Y, A.Y);
  const E u2 = F::Multiply(x2, z1z1);
  const E gamma4 = F::SquareLoose(twiceY);
  const E z1Cubed = F::MultiplyLoose(B.Z, z1z1);
  const E beta4 = F::Multiply(A.X, gamma4);
  const E s2 = F::Multiply(y2, z1Cubed);
  const E m = F::MultiplyLoose(F::Subtract(A.X, delta), F::AddLoose(A.X, delta));
  const E h = F::Subtract(u2, B.X);
  const E r0 = F::Subtract(s2, B.Y);
  const E alpha = F::TripleLoose(m);
  const E i = F::SquareLoose(F::AddLoose(h, h));
  const E alpha2 = F::Square(alpha);
  const E j = F::Multiply(h, i);
  const E r = F::AddLoose(r0, r0);
  const E X3 = F::Subtract(F::Subtract(alpha2, beta4), beta4);
  const E v = F::Multiply(B.X, i);
  const E gamma8 = F::Half(F::Square(gamma4));
  const E sumX = F::Subtract(F::Subtract(F::Subtract(F::Square(r), j), v), v);
  const E Y3 = F::Subtract(F::Multiply(alpha, F::Subtract(beta4, X3)), gamma8);
  const E s1j = F::Multiply(B.Y, j);
  const E Z3 = F::Multiply(twiceY, A.Z);
  const E sumY = F::Subtract(F::Subtract(F::Multiply(r, F::Subtract(v, sumX)), s1j), s1j);
  const E zh = F::AddLoose(B.Z, h);
  const E sumZ = F::Subtract(F::Subtract(F::Square(zh), z1z1), F::Square(h));
  A = {X3, Y3, Z3};
  if (F::IsZero(B.Z) || F::IsZero(h)) return false;
  B = {sumX, sumY, sumZ};
  return true;
}
#endif

// Q, 3Q, ..., 15Q go into jointScratch.oddMultiples: all distinct and finite,
// n being a large prime. Kept in the scratch rather than in a frame, which
// would lie above every call of the multiplication.
template <typename F>
J<F> ReducedQ(const CurvePoint& Q) {
  return {F::ReduceOnce(F::Load(Q.x)), F::ReduceOnce(F::Load(Q.y)), F::FromWord(1)};
}

// With its Z^2 and Z^3, which each of its additions would otherwise compute.
template <typename F>
void StoreOddMultiple(int i, const J<F>& multiple) {
  JointScratch& s = jointScratch;
  JacobianPoint& odd = s.oddMultiples[i];
  F::Store(multiple.X, odd.X);
  F::Store(multiple.Y, odd.Y);
  F::Store(multiple.Z, odd.Z);
  const typename F::Element z2 = F::Square(multiple.Z);
  F::Store(z2, s.oddZ2[i]);
  F::Store(F::Multiply(z2, multiple.Z), s.oddZ3[i]);
}

// Q, then each (2i + 1) Q = (2i - 1) Q + 2Q by Meloni's co-Z addition (5M + 2S):
// Q is first brought to 2Q's Z, and each addition leaves 2Q in the Z of the
// sum, ready for the next. The summands are never equal or opposite.
template <typename F>
void OddMultiples(const CurvePoint& Q) {
  using E = typename F::Element;
  J<F> multiple = ReducedQ<F>(Q);
  StoreOddMultiple<F>(0, multiple);
  J<F> twice = point_formulas::Double(multiple);
  const E zz = F::Square(twice.Z);
  multiple = {F::Multiply(multiple.X, zz), F::Multiply(multiple.Y, F::Multiply(zz, twice.Z)),
              twice.Z};
  for (int i = 1; i < 8; ++i) {
    const E dx = F::Subtract(multiple.X, twice.X);
    const E a = F::SquareLoose(dx);
    const E b = F::Multiply(twice.X, a);
    const E c = F::Multiply(multiple.X, a);
    const E dy = F::Subtract(multiple.Y, twice.Y);
    const E e = F::Multiply(twice.Y, F::Subtract(c, b));
    const E X3 = F::Subtract(F::Subtract(F::Square(dy), b), c);
    const E Y3 = F::Subtract(F::Multiply(dy, F::Subtract(b, X3)), e);
    const E Z3 = F::Multiply(twice.Z, dx);
    multiple = {X3, Y3, Z3};
    twice = {b, e, Z3};
    StoreOddMultiple<F>(i, multiple);
  }
}

// u1 * G + u2 * Q in Jacobian form (Z = 0 at infinity): u2 * Q by doublings
// and additions of odd multiples, u1 * G by mixed additions of the table's
// entries. On 64-bit targets the latter go into a sum of their own, one window
// every fifth doubling, computed beside that doubling (DoubleBesideMixedAdd;
// docs/performance.md has what it saves); 32-bit ones, where code size counts,
// add them after the last doubling.
template <typename F>
J<F> JointSumVar(const U128& u1, const U128& u2) {
  using point_formulas::AddVar;
  using point_formulas::Double;
  JointScratch& s = jointScratch;

  const JacobianPoint* const odd = s.oddMultiples;  // (2i + 1) Q, from OddMultiples

  std::int8_t baseDigits[kBasePointWindows];
  BaseDigitsVar(u1, baseDigits);
  U128Copy(u2, s.scalar);
  const int length = WidthFiveNafVar(s.scalar, s.nafDigits);
  J<F> sum{F::FromWord(1), F::FromWord(1), F::Zero()};  // infinity
  // Adds odd[|d| / 2], negated for d < 0, to sum.
  const auto addOdd = [&](int d) {
    const int i = (d > 0 ? d : -d) / 2;
    const JacobianPoint& entry = odd[i];
    J<F> addend{F::Load(entry.X), F::Load(entry.Y), F::Load(entry.Z)};
    if (d < 0) addend.Y = F::Negate(addend.Y);
    const point_formulas::ZPowers<F> powers{F::Load(s.oddZ2[i]), F::Load(s.oddZ3[i])};
    sum = AddVar(sum, addend, false, &powers);
  };
  // The entry of window w for digit d, negated for d < 0, with Z = 1.
  const auto baseEntry = [](int w, int d) {
    const BasePointEntry& entry = BasePointMultipleVar(w, d > 0 ? d : -d);
    const typename F::Element y = F::Load(entry.y);
    return J<F>{F::Load(entry.x), d < 0 ? F::Negate(y) : y, F::FromWord(1)};
  };
#if VELMORA_SPEED_OVER_SIZE
  const int windowsEnd = kBasePointWindows * kBasePointWindowBits;
  J<F> baseSum{F::FromWord(1), F::FromWord(1), F::Zero()};
  for (int i = (length > windowsEnd ? length : windowsEnd) - 1; i >= 0; --i) {
    const int baseDigit = i % kBasePointWindowBits == 0 ? baseDigits[i / kBasePointWindowBits] : 0;
    if (baseDigit != 0) {
      const J<F> entry = baseEntry(i / kBasePointWindowBits, baseDigit);
      // sum is doubled here even past u2's top digit: infinity stays infinity.
      if (!DoubleBesideMixedAdd(sum, baseSum, entry.X, entry.Y))
        baseSum = AddVar(baseSum, entry, true);
    } else if (i < length) {
      sum = Double(sum);
    }
    if (i < length && s.nafDigits[i] != 0) addOdd(s.nafDigits[i]);
  }
  sum = AddVar(sum, baseSum, false);
#else
  for (int i = length - 1; i >= 0; --i) {
    sum = Double(sum);
    if (s.nafDigits[i] != 0) addOdd(s.nafDigits[i]);
  }
  // The table's entries are absolute multiples: added after the last doubling.
  for (int w = 0; w < kBasePointWindows; ++w) {
    if (baseDigits[w] != 0) sum = AddVar(sum, baseEntry(w, baseDigits[w]), true);
  }
#endif
  SecureWipe(s.scalar);
  SecureWipe(s.nafDigits);
  SecureWipe(s.oddMultiples);
  SecureWipe(s.oddZ2);
  SecureWipe(s.oddZ3);
  return sum;
}

// Whether the sum is finite with x-coordinate x (any 128-bit value; x >= p
// never matches), compared in Jacobian form: no inversion.
template <typename F>
bool SumHasXVar(const J<F>& sum, const U128& x) {
  if (F::IsZero(sum.Z) || U128CompareVar(x, kDomainParameters.p) >= 0) return false;
  // X / Z^2 = x without the inversion.
  const typename F::Element z2 = F::Square(sum.Z);
  return F::IsZero(F::Subtract(F::Multiply(F::Load(x), z2), sum.X));
}

}  // namespace joint_sum
}  // namespace velmora
