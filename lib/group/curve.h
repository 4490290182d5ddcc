#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// Points of the curve of kDomainParameters (lib/group/domain_parameters.h). Every
// routine below except the copy/clear routines computes modulo the active
// modulus, which must be p; none selects it. Coordinates must be reduced
// unless a routine says otherwise. The point at infinity is a CurvePoint with
// flag 0 or a JacobianPoint with Z = 0; its coordinates mean nothing and
// results at infinity leave them unspecified. Scratch lives in curveScratch and
// is wiped before each routine returns. All run in variable time.

// Scratch of the curve routines and of ScalarMultiplyVar, one record in the
// Workspace, all zero between calls.
struct CurveScratch {
  U128 t1;  // temporaries shared by the point routines
  U128 t2;
  U128 t3;
  U128 scalar;                // ScalarMultiplyVar: copy of k, shifted out bit by bit
  JacobianPoint multiple;     // ScalarMultiplyVar: running multiple Q
  JacobianPoint accumulator;  // ScalarMultiplyVar: sum R
  U128 complete[5];           // ProjectiveAddAffine: t0..t4 of its formulas
  U128 entryX;                // FixedBaseMultiply: the entry chosen, its y
  U128 entryY;                //   negated for a negative digit
  U128 negatedY;
  JacobianPoint oddMultiples[8];  // JointMultiplyVar: Q, 3Q, ..., 15Q
  U128 oddZ2[8];                  //   and their Z^2
  U128 oddZ3[8];                  //   and Z^3
  JacobianPoint addend;           // JointMultiplyVar: -kQ, or a multiple of G
  std::int8_t nafDigits[130];     // JointMultiplyVar: u2 in width-5 NAF
};

// The Workspace's CurveScratch.
extern CurveScratch& curveScratch;

// Q := P + Q (affine). P may be Q.
void PointAddVar(const CurvePoint& P, CurvePoint& Q);

// Q := 2P (affine), with the curve's a as a general coefficient. Q may be P.
void PointDoubleVar(const CurvePoint& P, CurvePoint& Q);

// J := P. X and Y of J are left as they were when P is at infinity.
void ToJacobianVar(const CurvePoint& P, JacobianPoint& J);

// P := J in affine form; x and y are left unwritten when J is at infinity.
void ToAffineVar(const JacobianPoint& J, CurvePoint& P);

// B := A + B. A and B must be distinct records.
void JacobianAddVar(const JacobianPoint& A, JacobianPoint& B);

// B := 2A. B may be A.
void JacobianDoubleVar(const JacobianPoint& A, JacobianPoint& B);

// destination := source: flag word, x and y.
void CurvePointCopy(const CurvePoint& source, CurvePoint& destination);

// Wipes flag word, x and y, respectively X, Y and Z.
void CurvePointClear(CurvePoint& P);
void JacobianPointClear(JacobianPoint& J);

}  // namespace velmora
