/*
 * Adds a projective point to an affine one, converts projective points to affine, and selects
 * points under a mask. The addition works through curveScratch.complete's five slots and the
 * output's own coordinates, so it needs p as the active modulus and an output separate from its
 * input. Conversion divides X and Y by Z using a single constant-time inversion.
 */
#include "lib/projective_point.h"

#include "lib/contract.h"
#include "lib/curve.h"
#include "lib/domain_parameters.h"
#include "lib/modular_arithmetic.h"
#include "lib/u128_constant_time.h"
#include "primitives/secure_wipe.h"

namespace velmora {

void ProjectiveAddAffine(const ProjectivePoint& A, const U128& x2, const U128& y2,
                         ProjectivePoint& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));
  // out is written from step 10 on while A's coordinates are still read (X1 at step 11, Z1 until
  // step 20), so an aliased output would corrupt the result.
  VELMORA_EXPECTS(!Overlap(A, out));
  U128* const t = curveScratch.complete;
  const U128& b = kDomainParameters.b;
  const U128 &X1 = A.X, &Y1 = A.Y, &Z1 = A.Z;
  U128 &X3 = out.X, &Y3 = out.Y, &Z3 = out.Z;
  // Steps numbered as in the paper's algorithm 5.
  ModMul(X1, x2, t[0]);      // 1
  ModMul(Y1, y2, t[1]);      // 2
  ModAdd(x2, y2, t[3]);      // 3
  ModAdd(X1, Y1, t[4]);      // 4
  ModMul(t[3], t[4], t[3]);  // 5
  ModAdd(t[0], t[1], t[4]);  // 6
  ModSub(t[3], t[4], t[3]);  // 7
  ModMul(y2, Z1, t[4]);      // 8
  ModAdd(t[4], Y1, t[4]);    // 9
  ModMul(x2, Z1, Y3);        // 10
  ModAdd(Y3, X1, Y3);        // 11
  ModMul(b, Z1, Z3);         // 12
  ModSub(Y3, Z3, X3);        // 13
  ModAdd(X3, X3, Z3);        // 14
  ModAdd(X3, Z3, X3);        // 15
  ModSub(t[1], X3, Z3);      // 16
  ModAdd(t[1], X3, X3);      // 17
  ModMul(b, Y3, Y3);         // 18
  ModAdd(Z1, Z1, t[1]);      // 19
  ModAdd(t[1], Z1, t[2]);    // 20
  ModSub(Y3, t[2], Y3);      // 21
  ModSub(Y3, t[0], Y3);      // 22
  ModAdd(Y3, Y3, t[1]);      // 23
  ModAdd(t[1], Y3, Y3);      // 24
  ModAdd(t[0], t[0], t[1]);  // 25
  ModAdd(t[1], t[0], t[0]);  // 26
  ModSub(t[0], t[2], t[0]);  // 27
  ModMul(t[4], Y3, t[1]);    // 28
  ModMul(t[0], Y3, t[2]);    // 29
  ModMul(X3, Z3, Y3);        // 30
  ModAdd(Y3, t[2], Y3);      // 31
  ModMul(t[3], X3, X3);      // 32
  ModSub(X3, t[1], X3);      // 33
  ModMul(t[4], Z3, Z3);      // 34
  ModMul(t[3], t[0], t[1]);  // 35
  ModAdd(Z3, t[1], Z3);      // 36
  // Wipes the intermediate products of A and the affine point left in the scratch slots.
  SecureWipe(curveScratch.complete);
}

void ProjectiveToAffine(const ProjectivePoint& P, CurvePoint& out) {
  U128& inverse = curveScratch.t1;
  U128Copy(P.Z, inverse);
  ModInverseConstantTime(inverse);  // 0 at infinity, so x = y = 0 there
  ModMul(P.X, inverse, out.x);
  ModMul(P.Y, inverse, out.y);
  // Takes the low bit of the complement of Z's zero mask: flag is 0 when Z is 0 and 1 otherwise,
  // with no branch on Z.
  out.flag = ~U128ZeroMask(P.Z) & 1u;
  U128Clear(inverse);
}

// All three coordinates use the same mask, so destination ends up either a whole copy of source or
// untouched.
void ProjectiveConditionalMove(const ProjectivePoint& source, ProjectivePoint& destination,
                               std::uint32_t mask) {
  U128ConditionalMove(source.X, destination.X, mask);
  U128ConditionalMove(source.Y, destination.Y, mask);
  U128ConditionalMove(source.Z, destination.Z, mask);
}

}  // namespace velmora
