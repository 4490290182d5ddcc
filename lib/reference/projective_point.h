#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// Homogeneous projective point (X/Z, Y/Z); the point at infinity is (0 : 1 : 0).
struct ProjectivePoint {
  U128 X;
  U128 Y;
  U128 Z;
};

// Homogeneous projective points (X/Z, Y/Z) with the complete addition formulas
// of Renes, Costello and Batina (2016), which have no exceptional case on a
// curve of odd order such as ours: the same operations give P + Q for P = Q,
// P = -Q and either at infinity. p must be the active modulus.

// out := A + (x2, y2) for the affine, finite point (x2, y2), by the paper's
// algorithm 5 for a = -3: 11M + 2 products by b + 23 additions, whatever the
// points (A at infinity, A = (x2, y2), A = -(x2, y2) included). Inputs reduced
// mod p; out must not be A. Constant time.
void ProjectiveAddAffine(const ProjectivePoint& A, const U128& x2, const U128& y2,
                         ProjectivePoint& out);

// out := P in affine form with a constant-time inversion: x = X/Z, y = Y/Z,
// flag 1; at infinity (Z = 0) flag 0 and x = y = 0. Constant time in P.
void ProjectiveToAffine(const ProjectivePoint& P, CurvePoint& out);

}  // namespace velmora
