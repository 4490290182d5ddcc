/*
 * Checks a signature by building Q's odd multiples, inverting s mod n in variable time, forming u1
 * = e / s and u2 = r / s, and testing whether u1 * G + u2 * Q has x-coordinate r.
 */
#include "lib/multiply/joint_multiply.h"

#include "lib/field/fixed_field.h"
#include "lib/field/inverse_var.h"
#include "lib/field/kernel_choice.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/joint_sum.h"

namespace velmora {

constexpr safegcd::Modulus kOrderSafegcd = safegcd::MakeModulus(kDomainParameters.n);

bool SignatureMatchesVar(const U128& e, const U128& r, const U128& s, const CurvePoint& Q) {
  return WithChosenKernel([&]<typename K>(K) {
    using F = PrimeFieldOver<K>;
    using N = OrderFieldOver<K>;
    // JointSumVar reads the odd multiples from jointScratch, so this call must come before it.
    joint_sum::OddMultiples<F>(Q);
    const typename N::Element w = N::Load(InverseVar(s, kOrderSafegcd));
    U128 u1, u2;
    N::Store(N::Multiply(N::Load(e), w), u1);
    N::Store(N::Multiply(N::Load(r), w), u2);
    return joint_sum::SumHasXVar(joint_sum::JointSumVar<F>(u1, u2), r);
  });
}

}  // namespace velmora
