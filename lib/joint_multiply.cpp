#include "lib/joint_multiply.h"

#include "lib/base_point_table.h"
#include "lib/contract.h"
#include "lib/curve.h"
#include "lib/domain_parameters.h"
#include "lib/fixed_field.h"
#include "lib/modular_arithmetic.h"
#include "lib/point_formulas.h"
#include "primitives/secure_wipe.h"

namespace velmora {
namespace {

// (top : x) := (top : x) - d for a signed d with |d| < 16, as a 129-bit value
// with `top` its bit 128; it never goes below zero (d > 0 only for odd x >= d).
void SubtractSmall(U128& x, std::uint32_t& top, int d) {
  std::uint64_t t = 0;
  if (d > 0) {
    std::uint64_t borrow = static_cast<std::uint64_t>(d);
    for (std::uint32_t& limb : x.limb) {
      t = std::uint64_t{limb} - borrow;
      limb = static_cast<std::uint32_t>(t);
      borrow = (t >> 32) & 1;
    }
  } else {
    std::uint64_t carry = static_cast<std::uint64_t>(-d);
    for (std::uint32_t& limb : x.limb) {
      t = std::uint64_t{limb} + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    top += static_cast<std::uint32_t>(carry);
  }
}

// digits[0..] := the width-5 NAF of k (odd digits in -15..15, each nonzero digit
// followed by at least four zeros); returns the number of digits, at most 129.
// k is consumed.
int WidthFiveNaf(U128& k, std::int8_t* digits) {
  int length = 0;
  std::uint32_t top = 0;  // bit 128: k + 15 may pass 2^128
  while (!U128IsZero(k) || top != 0) {
    int d = 0;
    if (k.limb[0] & 1u) {
      d = static_cast<int>(k.limb[0] & 31u);
      if (d >= 16) d -= 32;
      SubtractSmall(k, top, d);
    }
    digits[length++] = static_cast<std::int8_t>(d);
    U128ShiftRight(k);
    k.limb[3] |= top << 31;
    top = 0;
  }
  return length;
}

}  // namespace

void JointMultiply(const U128& u1, const U128& u2, const CurvePoint& Q, CurvePoint& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  using F = PrimeField;
  using J = point_formulas::Jacobian<F>;
  using point_formulas::Add;
  using point_formulas::Double;
  CurveScratch& s = curveScratch;

  // Q, reduced, then 3Q .. 15Q by adding 2Q: all distinct and finite, n being a
  // large prime.
  J odd[8];  // odd[i] = (2i + 1) Q
  odd[0] = {F::ReduceOnce(F::Load(Q.x)), F::ReduceOnce(F::Load(Q.y)), F::FromWord(1)};
  const J twice = Double(odd[0]);
  for (int i = 1; i < 8; ++i) odd[i] = Add(odd[i - 1], twice, false);

  U128Copy(u2, s.scalar);
  const int length = WidthFiveNaf(s.scalar, s.nafDigits);
  J sum{F::FromWord(1), F::FromWord(1), F::Zero()};  // infinity
  for (int i = length - 1; i >= 0; --i) {
    sum = Double(sum);
    const int d = s.nafDigits[i];
    if (d == 0) continue;
    J addend = odd[(d > 0 ? d : -d) / 2];
    if (d < 0) addend.Y = F::Negate(addend.Y);
    sum = Add(sum, addend, false);
  }

  // u1 * G: the table's entries are absolute multiples, added after the last
  // doubling. Signed digits as in FixedBaseMultiply, zeros skipped.
  int carry = 0;
  for (int w = 0; w < kBasePointWindows; ++w) {
    const int bit = w * kBasePointWindowBits;
    const int limb = bit / 32;
    std::uint64_t pair = u1.limb[limb];
    if (limb < 3) pair |= std::uint64_t{u1.limb[limb + 1]} << 32;
    int d = static_cast<int>((pair >> (bit % 32)) & 31u) + carry;
    carry = d > 16 ? 1 : 0;
    d -= 32 * carry;
    if (d == 0) continue;
    const BasePointEntry& entry = BasePointMultiple(w, d > 0 ? d : -d);
    const F::Element y = F::Load(entry.y);
    sum = Add(sum, J{F::Load(entry.x), d < 0 ? F::Negate(y) : y, F::FromWord(1)}, true);
  }

  SecureWipe(s.scalar);
  SecureWipe(s.nafDigits);
  if (F::IsZero(sum.Z)) {
    out.flag = 0;
    return;
  }
  const F::Element zInverse = F::Invert(sum.Z);
  const F::Element zInverse2 = F::Square(zInverse);
  F::Store(F::Multiply(sum.X, zInverse2), out.x);
  F::Store(F::Multiply(sum.Y, F::Multiply(zInverse2, zInverse)), out.y);
  out.flag = 1;
}

}  // namespace velmora
