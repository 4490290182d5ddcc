#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// out := u1 * G + u2 * Q for public u1, u2 (any 128-bit values) and a finite
// point Q whose coordinates may be unreduced (they are taken mod p): the joint
// sum of verification (lib/multiply/joint_sum.h), made affine. Cost for
// 128-bit scalars: about 128 doublings, 29 Jacobian additions, 26 mixed ones,
// one inversion. A sum at infinity gives flag 0. p must be the active modulus.
// Variable time. Uses and wipes jointScratch.
void JointMultiplyVar(const U128& u1, const U128& u2, const CurvePoint& Q, CurvePoint& out);

// Whether u1 * G + u2 * Q is finite with x-coordinate x, as JointMultiplyVar
// computes it, but compared in Jacobian form: no inversion. x is any 128-bit
// value (x >= p never matches). Same requirements as JointMultiplyVar.
bool JointSumHasXVar(const U128& u1, const U128& u2, const CurvePoint& Q, const U128& x);

}  // namespace velmora
