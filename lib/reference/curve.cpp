#include "lib/reference/curve.h"

#include "lib/contract.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/group/domain_parameters.h"
#include "lib/reference/modular_arithmetic.h"
#include "lib/reference/reference_scratch.h"
#include "primitives/secure_wipe.h"

// Costs count field multiplications M and squarings S (both ModMul) and
// inversions I (ModInverseVar); additions, subtractions and halvings are cheap.

namespace velmora {

void CurvePointCopy(const CurvePoint& source, CurvePoint& destination) {
  destination = source;
}

void JacobianPointClear(JacobianPoint& J) {
  SecureWipe(J);
}

// (x, y) -> (x, y, 1). Cost: none. Infinity (flag 0) -> Z = 0.
void ToJacobianVar(const CurvePoint& P, JacobianPoint& J) {
  if (P.flag == 0) {
    U128Clear(J.Z);
    return;
  }
  U128Copy(P.x, J.X);
  U128Copy(P.y, J.Y);
  J.Z = U128{{1, 0, 0, 0}};
}

// (X, Y, Z) -> (X/Z^2, Y/Z^3). Cost: 1I + 3M + 1S. Z = 0 -> flag 0.
void ToAffineVar(const JacobianPoint& J, CurvePoint& P) {
  if (U128IsZero(J.Z)) {
    P.flag = 0;
    return;
  }
  U128& t1 = referenceScratch.t1;
  U128& t2 = referenceScratch.t2;
  U128Copy(J.Z, t1);
  ModInverseVar(t1);
  ModMul(t1, t1, t2);  // Z^-2
  ModMul(t1, t2, t1);  // Z^-3
  ModMul(J.Y, t1, P.y);
  ModMul(J.X, t2, P.x);
  U128Clear(t1);
  U128Clear(t2);
  P.flag = 1;
}

// 2(X1, Y1, Z1) = (X3, Y3, Z3) with
//   mu = 3*X1^2 + a*Z1^4, sigma = 4*X1*Y1^2,
//   X3 = mu^2 - 2*sigma, Y3 = mu*(sigma - X3) - 8*Y1^4, Z3 = 2*Y1*Z1.
// For a = -3, mu = 3*(X1 - Z1^2)*(X1 + Z1^2). Cost: 4M + 4S for a = -3,
// 4M + 6S otherwise. Infinity -> infinity; Y1 = 0 (a point of order 2) gives
// Z3 = 0, infinity.
void JacobianDoubleVar(const JacobianPoint& A, JacobianPoint& B) {
  if (U128IsZero(A.Z)) {
    U128Clear(B.Z);
    return;
  }
  U128& t1 = referenceScratch.t1;
  U128& t2 = referenceScratch.t2;
  // With B = A every input is read before the field that holds it is written:
  // Z1 before the product into B.Z, Y1 by the first write of B.Y, X1 before B.X.
  ModMul(A.Z, A.Z, t1);  // Z1^2
  ModMul(A.Y, A.Z, B.Z);
  ModAdd(B.Z, B.Z, B.Z);  // Z3 = 2*Y1*Z1

  // Whether a = -3 modulo the active modulus: true for p, the curve's field;
  // the tests run the general form by doubling over another modulus.
  ModAddWord(kDomainParameters.a, 3, t2);
  if (U128IsZero(t2)) {
    ModSub(A.X, t1, t2);  // X1 - Z1^2
    ModAdd(A.X, t1, t1);  // X1 + Z1^2
    ModMul(t1, t2, t2);   // X1^2 - Z1^4
    ModAdd(t2, t2, t1);
    ModAdd(t1, t2, t1);  // mu
  } else {
    ModMul(t1, t1, t1);  // Z1^4
    ModMul(kDomainParameters.a, t1, t1);
    ModMul(A.X, A.X, t2);  // X1^2
    ModAdd(t1, t2, t1);
    ModAdd(t2, t2, t2);
    ModAdd(t1, t2, t1);  // mu
  }

  ModAdd(A.Y, A.Y, B.Y);
  ModMul(B.Y, B.Y, B.Y);  // 4*Y1^2
  ModMul(B.Y, B.Y, t2);   // 16*Y1^4
  ModMul(B.Y, A.X, B.Y);  // sigma
  ModHalve(t2);           // 8*Y1^4

  ModMul(t1, t1, B.X);
  ModSub(B.X, B.Y, B.X);
  ModSub(B.X, B.Y, B.X);  // X3

  ModSub(B.Y, B.X, B.Y);
  ModMul(B.Y, t1, B.Y);
  ModSub(B.Y, t2, B.Y);  // Y3
  U128Clear(t1);
  U128Clear(t2);
}

// (X1, Y1, Z1) + (X2, Y2, Z2) = (X3, Y3, Z3) with
//   U1 = X1*Z2^2, S1 = Y1*Z2^3, U2 = X2*Z1^2, S2 = Y2*Z1^3, h = U1 - U2, r = S1 - S2,
//   X3 = r^2 - h^3 - 2*U2*h^2, Y3 = r*(U2*h^2 - X3) - S2*h^3, Z3 = Z1*Z2*h.
// Cost: 12M + 4S; 8M + 3S when Z1 = 1. Either operand at infinity -> the other.
// A = B (h = r = 0) -> JacobianDoubleVar(A). A = -B (h = 0, r != 0) -> Z3 = 0.
void JacobianAddVar(const JacobianPoint& A, JacobianPoint& B) {
  VELMORA_EXPECTS(&A != &B);
  if (U128IsZero(A.Z)) return;
  if (U128IsZero(B.Z)) {
    B = A;
    return;
  }
  U128& t1 = referenceScratch.t1;
  U128& t2 = referenceScratch.t2;
  U128& t3 = referenceScratch.t3;
  const bool z1IsOne = U128IsOne(A.Z);
  if (!z1IsOne) {
    ModMul(A.Z, A.Z, t1);
    ModMul(B.X, t1, B.X);  // U2
    ModMul(t1, A.Z, t1);
    ModMul(B.Y, t1, B.Y);  // S2
  }
  ModMul(B.Z, B.Z, t1);
  ModMul(A.X, t1, t2);  // U1
  ModMul(t1, B.Z, t1);
  ModMul(t1, A.Y, t1);  // S1

  ModSub(t1, B.Y, t1);  // r
  ModSub(t2, B.X, t2);  // h
  if (U128IsZero(t2)) {
    if (U128IsZero(t1)) {
      JacobianDoubleVar(A, B);  // clears t1 and t2; t3 was not used
    } else {
      U128Clear(B.Z);
      U128Clear(t1);
      U128Clear(t2);
    }
    return;
  }

  if (!z1IsOne) ModMul(B.Z, A.Z, B.Z);
  ModMul(B.Z, t2, B.Z);  // Z3

  ModMul(t2, t2, t3);   // h^2
  ModMul(t2, t3, t2);   // h^3
  ModMul(t3, B.X, t3);  // U2*h^2

  ModMul(t1, t1, B.X);   // r^2
  ModMul(t2, B.Y, B.Y);  // S2*h^3
  ModSub(B.X, t2, t2);   // r^2 - h^3

  ModAdd(t3, t3, B.X);
  ModSub(t2, B.X, B.X);  // X3

  ModSub(t3, B.X, t2);
  ModMul(t1, t2, t2);
  ModSub(t2, B.Y, B.Y);  // Y3
  U128Clear(t1);
  U128Clear(t2);
  U128Clear(t3);
}

namespace {

// Q := (x3, y3) with x3 = lambda^2 - x1 - x2 and y3 = lambda*(x1 - x3) - y1,
// lambda in referenceScratch.t3: where the line of slope lambda through
// (x1, y1) and (x2, y2) meets the curve again, negated. The end of both affine
// formulas. Q may hold x1, y1 or x2: it is written after the last read. Wipes
// t1, t2 and t3.
void PointFromSlopeVar(const U128& x1, const U128& y1, const U128& x2, CurvePoint& Q) {
  U128& t1 = referenceScratch.t1;
  U128& t2 = referenceScratch.t2;
  U128& t3 = referenceScratch.t3;
  ModMul(t3, t3, t1);
  ModSub(t1, x1, t1);
  ModSub(t1, x2, t1);  // x3
  ModSub(x1, t1, t2);
  ModMul(t3, t2, t3);
  ModSub(t3, y1, t2);  // y3
  Q.flag = 1;
  U128Copy(t1, Q.x);
  U128Copy(t2, Q.y);
  U128Clear(t1);
  U128Clear(t2);
  U128Clear(t3);
}

}  // namespace

// (x1, y1) + (x2, y2) = (x3, y3) with lambda = (y2 - y1)/(x2 - x1),
//   x3 = lambda^2 - x1 - x2, y3 = lambda*(x1 - x3) - y1.
// Cost: 1I + 2M + 1S. P at infinity -> Q unchanged; Q at infinity -> P.
// P = Q -> PointDoubleVar(P). P = -Q -> infinity.
void PointAddVar(const CurvePoint& P, CurvePoint& Q) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.p));  // p - y below
  if (P.flag == 0) return;
  if (Q.flag == 0) {
    CurvePointCopy(P, Q);
    return;
  }
  U128& t1 = referenceScratch.t1;
  U128& t2 = referenceScratch.t2;
  U128& t3 = referenceScratch.t3;
  if (U128CompareVar(P.x, Q.x) == 0) {
    if (U128CompareVar(P.y, Q.y) == 0) {
      PointDoubleVar(P, Q);
      return;
    }
    ModSub(kDomainParameters.p, P.y, t1);
    const bool opposite = U128CompareVar(Q.y, t1) == 0;
    U128Clear(t1);
    if (opposite) {
      Q.flag = 0;
      return;
    }
  }
  ModSub(Q.y, P.y, t1);
  ModSub(Q.x, P.x, t2);
  ModInverseVar(t2);
  ModMul(t1, t2, t3);  // lambda
  PointFromSlopeVar(P.x, P.y, Q.x, Q);
}

// 2(x, y) = (x3, y3) with lambda = (3*x^2 + a)/(2*y),
//   x3 = lambda^2 - 2*x, y3 = lambda*(x - x3) - y.
// Cost: 1I + 2M + 2S. Infinity, or y = 0 (a point of order 2) -> infinity.
void PointDoubleVar(const CurvePoint& P, CurvePoint& Q) {
  if (P.flag == 0 || U128IsZero(P.y)) {
    Q.flag = 0;
    return;
  }
  U128& t1 = referenceScratch.t1;
  U128& t2 = referenceScratch.t2;
  U128& t3 = referenceScratch.t3;
  ModMul(P.x, P.x, t1);
  ModAdd(t1, t1, t2);
  ModAdd(t1, t2, t1);
  ModAdd(t1, kDomainParameters.a, t1);  // 3*x^2 + a

  ModAdd(P.y, P.y, t2);
  ModInverseVar(t2);
  ModMul(t1, t2, t3);  // lambda
  PointFromSlopeVar(P.x, P.y, P.x, Q);
}

}  // namespace velmora
