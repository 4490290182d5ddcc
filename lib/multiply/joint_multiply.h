#pragma once

#include <cstdint>

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// The scratch of the joint sum, one record in the Workspace, zero between
// calls.
struct JointScratch {
  U128 scalar;                    // u2, consumed by its NAF
  JacobianPoint oddMultiples[8];  // Q, 3Q, ..., 15Q
  U128 oddZ2[8];                  //   and their Z^2
  U128 oddZ3[8];                  //   and Z^3
  std::int8_t nafDigits[130];     // u2 in width-5 NAF
};

// The Workspace's JointScratch.
extern JointScratch& jointScratch;

// Whether (r, s) is a signature of the digest e under Q: whether u1 * G + u2 * Q
// has x-coordinate r, for u1 = e / s and u2 = r / s mod n (lib/multiply/joint_sum.h:
// one run of doublings for u2 in width-5 NAF over Q, 3Q, ..., 15Q; u1 in signed
// 5-bit windows straight from the table of multiples of G). e, r and s below n,
// s nonzero; Q finite, its coordinates taken mod p. Needs no active modulus.
// Variable time: for verification only. Uses and wipes jointScratch.
bool SignatureMatchesVar(const U128& e, const U128& r, const U128& s, const CurvePoint& Q);

}  // namespace velmora
