#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// Points of the curve of kDomainParameters (lib/group/domain_parameters.h). Every
// routine below except the copy/clear routines computes modulo the active
// modulus, which must be p; none selects it. Coordinates must be reduced
// unless a routine says otherwise. The point at infinity is a CurvePoint with
// flag 0 or a JacobianPoint with Z = 0; its coordinates mean nothing and
// results at infinity leave them unspecified. Scratch lives in referenceScratch
// and is wiped before each routine returns. All run in variable time: the
// straightforward forms the tests hold the multiplications against.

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

// Wipes X, Y and Z.
void JacobianPointClear(JacobianPoint& J);

}  // namespace velmora
