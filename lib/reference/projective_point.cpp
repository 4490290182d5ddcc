/*
 * Adds a finite affine point to a projective one with the complete formulas of point_formulas, and
 * turns a projective point back into affine form, both over PrimeField. Each routine loads its
 * U128 inputs as field elements, computes, and stores the results back as limbs.
 */
#include "lib/reference/projective_point.h"

#include "lib/contract.h"
#include "lib/field/fixed_field.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/group/domain_parameters.h"
#include "lib/group/point_formulas.h"

namespace velmora {

void ProjectiveAddAffine(const ProjectivePoint& A, const U128& x2, const U128& y2,
                         ProjectivePoint& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  VELMORA_EXPECTS(!Overlap(A, out));
  VELMORA_EXPECTS(ModIsReduced(x2) && ModIsReduced(y2));
  VELMORA_EXPECTS(ModIsReduced(A.X) && ModIsReduced(A.Y) && ModIsReduced(A.Z));
  using F = PrimeField;
  // The whole sum is computed before any field of out is stored.
  const point_formulas::Projective<F> sum = point_formulas::CompleteAddAffine<F>(
      {F::Load(A.X), F::Load(A.Y), F::Load(A.Z)}, F::Load(x2), F::Load(y2));
  F::Store(sum.X, out.X);
  F::Store(sum.Y, out.Y);
  F::Store(sum.Z, out.Z);
}

void ProjectiveToAffine(const ProjectivePoint& P, CurvePoint& out) {
  using F = PrimeField;
  const F::Element z = F::Load(P.Z);
  const F::Element inverse = F::Invert(z);  // 0 at infinity, so x = y = 0 there
  F::Store(F::Multiply(F::Load(P.X), inverse), out.x);
  F::Store(F::Multiply(F::Load(P.Y), inverse), out.y);
  // The flag is 1 exactly when Z is nonzero, taken without a branch, so finite and infinite inputs
  // run alike.
  out.flag = static_cast<std::uint32_t>(F::NonzeroBit(z));
}

}  // namespace velmora
