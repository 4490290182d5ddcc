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

// digits[0..] := the width-5 NAF of k (odd digits in -15..15, each nonzero digit
// followed by at least four zeros); returns the number of digits, at most 129.
// k is consumed. The value runs in two 64-bit words and a bit 128, as k + 15
// may pass 2^128.
int WidthFiveNaf(U128& k, std::int8_t* digits) {
  std::uint64_t low = (std::uint64_t{k.limb[1]} << 32) | k.limb[0];
  std::uint64_t high = (std::uint64_t{k.limb[3]} << 32) | k.limb[2];
  std::uint64_t top = 0;
  U128Clear(k);
  int length = 0;
  while ((low | high | top) != 0) {
    int d = 0;
    if (low & 1u) {
      d = static_cast<int>(low & 31u);
      if (d >= 16) d -= 32;
      // Subtracting d > 0 never goes below zero (low's five bits are d); adding -d
      // may carry into high and bit 128.
      const std::uint64_t next = low - static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
      if (d > 0) {
        high -= next > low ? 1u : 0u;
      } else {
        const std::uint64_t carry = next < low ? 1u : 0u;
        high += carry;
        top += carry & (high == 0 ? 1u : 0u);
      }
      low = next;
    }
    digits[length++] = static_cast<std::int8_t>(d);
    low = (low >> 1) | (high << 63);
    high = (high >> 1) | (top << 63);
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
