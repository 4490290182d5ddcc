#include "lib/reference/scalar_multiply_var.h"

#include "lib/contract.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/group/domain_parameters.h"
#include "lib/reference/curve.h"
#include "lib/reference/reference_scratch.h"

namespace velmora {

// Right-to-left binary method: R accumulates Q = 2^i * P for every set bit i of
// k. Cost for a k of bit length L with w set bits: L - 1 JacobianDoubleVar,
// w JacobianAddVar (the first one with R at infinity is a copy), one ToAffineVar.
// k = 0 or P at infinity -> out at infinity. No window, table or recoding: the
// running time shows the bit length and the number of set bits of k.
void ScalarMultiplyVar(const U128& k, const CurvePoint& P, CurvePoint& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  U128& scalar = referenceScratch.scalar;
  JacobianPoint& Q = referenceScratch.multiple;
  JacobianPoint& R = referenceScratch.accumulator;
  U128Copy(k, scalar);
  ToJacobianVar(P, Q);
  U128Clear(R.Z);
  while (!U128IsZero(scalar)) {
    if (U128ShiftRight(scalar)) JacobianAddVar(Q, R);
    if (U128IsZero(scalar)) break;
    JacobianDoubleVar(Q, Q);
  }
  ToAffineVar(R, out);
  JacobianPointClear(R);
  JacobianPointClear(Q);
  // scalar is zero: the loop shifted every bit out.
}

}  // namespace velmora
