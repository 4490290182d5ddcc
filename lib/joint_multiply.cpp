#include "lib/joint_multiply.h"

#include "lib/base_point_table.h"
#include "lib/contract.h"
#include "lib/curve.h"
#include "lib/domain_parameters.h"
#include "lib/modular_arithmetic.h"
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

// J := (x, y, 1), y negated when `negate`.
void Affine(const U128& x, const U128& y, bool negate, JacobianPoint& J) {
  U128Copy(x, J.X);
  U128Copy(y, J.Y);
  if (negate) ModSub(kDomainParameters.p, J.Y, J.Y);
  J.Z = U128{{1, 0, 0, 0}};
}

}  // namespace

void JointMultiply(const U128& u1, const U128& u2, const CurvePoint& Q, CurvePoint& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  CurveScratch& s = curveScratch;
  JacobianPoint* const odd = s.oddMultiples;  // odd[i] = (2i + 1) Q
  JacobianPoint& sum = s.accumulator;

  // Q, reduced, then 3Q .. 15Q by adding 2Q: all distinct and finite, n being a
  // large prime.
  U128Copy(Q.x, s.t3);
  ModReduceOnce(s.t3);
  U128Copy(Q.y, s.scalar);
  ModReduceOnce(s.scalar);
  Affine(s.t3, s.scalar, false, odd[0]);
  U128Clear(s.t3);
  JacobianDouble(odd[0], s.multiple);
  for (int i = 1; i < 8; ++i) {
    odd[i] = odd[i - 1];
    JacobianAdd(s.multiple, odd[i]);
  }

  U128Copy(u2, s.scalar);
  const int length = WidthFiveNaf(s.scalar, s.nafDigits);
  U128Clear(sum.Z);  // infinity
  for (int i = length - 1; i >= 0; --i) {
    JacobianDouble(sum, sum);
    const int d = s.nafDigits[i];
    if (d > 0) JacobianAdd(odd[(d - 1) / 2], sum);
    if (d < 0) {
      s.addend = odd[(-d - 1) / 2];
      ModSub(kDomainParameters.p, s.addend.Y, s.addend.Y);
      JacobianAdd(s.addend, sum);
    }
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
    Affine(entry.x, entry.y, d < 0, s.addend);
    JacobianAdd(s.addend, sum);
  }

  ToAffine(sum, out);
  SecureWipe(s);
}

}  // namespace velmora
