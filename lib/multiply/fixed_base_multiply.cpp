#include "lib/multiply/fixed_base_multiply.h"

#include "lib/contract.h"
#include "lib/field/fixed_field.h"
#include "lib/field/inverse_pair.h"
#include "lib/field/kernel_choice.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/field/u128_constant_time.h"
#include "lib/group/base_point_table.h"
#include "lib/group/domain_parameters.h"
#include "lib/group/point_formulas.h"
#include "primitives/secure_wipe.h"

namespace velmora {

namespace {

// k * G in projective form (Z = 0 at infinity), on values in registers.
template <typename F>
point_formulas::Projective<F> ProjectiveMultiple(const U128& k) {
  using fixed_field::MaskOf;
  FixedBaseScratch& s = fixedBaseScratch;
  point_formulas::Projective<F> sum{F::Zero(), F::FromWord(1), F::Zero()};
  // Signed digits in -15..16, recoded on the way: a window value above 16 becomes
  // value - 32 and carries 1 into the next window. The top window holds bits
  // 125..127 plus a carry, at most 8, so nothing carries out.
  std::uint32_t carry = 0;
  for (int w = 0; w < kBasePointWindows; ++w) {
    const int bit = w * kBasePointWindowBits;
    const int limb = bit / 32;
    std::uint64_t pair = k.limb[limb];
    if (limb < 3) pair |= std::uint64_t{k.limb[limb + 1]} << 32;
    const std::uint32_t value = static_cast<std::uint32_t>(pair >> (bit % 32)) % 32 + carry;
    carry = (16 - value) >> 31;                 // value > 16
    const std::uint32_t negative = 0u - carry;  // value - 32 < 0 exactly then
    const std::uint32_t magnitude = value ^ ((value ^ (32 - value)) & negative);
    BasePointTableSelect(w, magnitude, s.entryX, s.entryY);
    const typename F::Element x = F::Load(s.entryX);
    typename F::Element y = F::Load(s.entryY);
    y = F::Select(MaskOf(carry), F::Negate(y), y);
    const point_formulas::Projective<F> candidate = point_formulas::CompleteAddAffine<F>(sum, x, y);
    // A zero digit adds nothing: its candidate is computed from a zero entry and dropped.
    const fixed_field::Word keep = MaskOf((magnitude | (0u - magnitude)) >> 31);
    sum = {F::Select(keep, candidate.X, sum.X), F::Select(keep, candidate.Y, sum.Y),
           F::Select(keep, candidate.Z, sum.Z)};
  }
  SecureWipe(s.entryX);
  SecureWipe(s.entryY);
  return sum;
}

}  // namespace

void FixedBaseMultiply(const U128& k, CurvePoint& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  WithChosenKernel([&]<typename K>(K) {
    using F = PrimeFieldOver<K>;
    const point_formulas::Projective<F> sum = ProjectiveMultiple<F>(k);
    const typename F::Element zInverse = F::Invert(sum.Z);  // 0 at infinity
    F::Store(F::Multiply(sum.X, zInverse), out.x);
    F::Store(F::Multiply(sum.Y, zInverse), out.y);
    out.flag = static_cast<std::uint32_t>(F::NonzeroBit(sum.Z));
  });
}

void FixedBaseMultiplyX(U128& k, CurvePoint& R) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
#if VELMORA_SPEED_OVER_SIZE
  WithChosenKernel([&]<typename K>(K) {
    using F = PrimeFieldOver<K>;
    using N = OrderFieldOver<K>;
    const point_formulas::Projective<F> sum = ProjectiveMultiple<F>(k);
    typename F::Element zInverse = sum.Z;
    typename N::Element kInverse = N::Load(k);
    InvertPair<F, N>(zInverse, kInverse);
    F::Store(F::Multiply(sum.X, zInverse), R.x);
    R.flag = static_cast<std::uint32_t>(F::NonzeroBit(sum.Z));
    N::Store(kInverse, k);
  });
#else
  FixedBaseMultiply(k, R);
  Invert<OrderField>(k);
#endif
}

}  // namespace velmora
