/*
 * Computes u1 * G + u2 * Q for verification through the kernel WithChosenKernel picks. Both
 * routines fill the table of odd multiples of Q, then form the joint sum in Jacobian form. One
 * converts it to affine; the other compares its x-coordinate.
 */
#include "lib/reference/joint_multiply_var.h"

#include "lib/contract.h"
#include "lib/field/fixed_field.h"
#include "lib/field/kernel_choice.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/joint_sum.h"

namespace velmora {

void JointMultiplyVar(const U128& u1, const U128& u2, const CurvePoint& Q, CurvePoint& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  WithChosenKernel([&]<typename K>(K) {
    using F = PrimeFieldOver<K>;
    // JointSumVar takes no Q, so it reaches Q only through what OddMultiples stored; this call
    // must come first.
    joint_sum::OddMultiples<F>(Q);
    const joint_sum::J<F> sum = joint_sum::JointSumVar<F>(u1, u2);
    // Z = 0 is the point at infinity, which has no affine coordinates, so only the flag is set.
    if (F::IsZero(sum.Z)) {
      out.flag = 0;
      return;
    }
    const typename F::Element zInverse = F::Invert(sum.Z);
    // Jacobian (X, Y, Z) stands for (X/Z^2, Y/Z^3): x takes Z^-2 and y takes Z^-3, from one shared
    // inversion.
    const typename F::Element zInverse2 = F::Square(zInverse);
    F::Store(F::Multiply(sum.X, zInverse2), out.x);
    F::Store(F::Multiply(sum.Y, F::Multiply(zInverse2, zInverse)), out.y);
    out.flag = 1;
  });
}

bool JointSumHasXVar(const U128& u1, const U128& u2, const CurvePoint& Q, const U128& x) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  return WithChosenKernel([&]<typename K>(K) {
    using F = PrimeFieldOver<K>;
    joint_sum::OddMultiples<F>(Q);
    return joint_sum::SumHasXVar(joint_sum::JointSumVar<F>(u1, u2), x);
  });
}

}  // namespace velmora
