#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// out := u1 * G + u2 * Q for public u1, u2 (any 128-bit values) and a finite
// point Q whose coordinates may be unreduced (they are taken mod p). One run of
// doublings for u2 in width-5 NAF over Q, 3Q, ..., 15Q; u1 in signed 5-bit
// windows straight from the table of multiples of G (no doublings of its own).
// Cost for 128-bit scalars: about 128 doublings, 29 Jacobian additions, 26
// mixed ones, one ToAffineVar.
// Sums that meet P = Q or P = -Q on the way are handled by JacobianAddVar; a sum
// at infinity gives flag 0. p must be the active modulus. Variable time: for
// verification only. Uses and wipes curveScratch.
void JointMultiplyVar(const U128& u1, const U128& u2, const CurvePoint& Q, CurvePoint& out);

// Whether u1 * G + u2 * Q is finite with x-coordinate x, as JointMultiplyVar
// computes it, but compared in Jacobian form: no inversion. x is any 128-bit
// value (x >= p never matches). Same requirements as JointMultiplyVar.
bool JointSumHasXVar(const U128& u1, const U128& u2, const CurvePoint& Q, const U128& x);

// Whether (r, s) is a signature of the digest e under Q: whether u1 * G + u2 * Q
// has x-coordinate r (as JointSumHasXVar), for u1 = e / s and u2 = r / s mod n.
// e, r and s below n, s nonzero. Needs no active modulus.
bool SignatureMatchesVar(const U128& e, const U128& r, const U128& s, const CurvePoint& Q);

}  // namespace velmora
