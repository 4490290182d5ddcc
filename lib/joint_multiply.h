#pragma once

#include "lib/curve_point.h"
#include "lib/u128.h"

namespace velmora {

// out := u1 * G + u2 * Q for public u1, u2 (any 128-bit values) and a finite
// point Q whose coordinates may be unreduced (they are taken mod p). One run of
// doublings for both: u2 in width-5 NAF over Q, 3Q, ..., 15Q, then u1 in signed
// 5-bit windows straight from the table of multiples of G (no doublings of its
// own). Cost for 128-bit scalars: about 128 JacobianDouble, 33 JacobianAdd
// (ordinary), 26 with Z1 = 1, one ToAffine. Sums that meet P = Q or P = -Q on
// the way are handled by JacobianAdd; a sum at infinity gives flag 0. p must be
// the active modulus. Variable time: for verification only. Uses and wipes
// curveScratch.
void JointMultiply(const U128& u1, const U128& u2, const CurvePoint& Q, CurvePoint& out);

}  // namespace velmora
