#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// The scratch of FixedBaseMultiply, one record in the Workspace, zero between
// calls: the table entry a window selects, which depends on k.
struct FixedBaseScratch {
  U128 entryX;
  U128 entryY;
};

// The Workspace's FixedBaseScratch.
extern FixedBaseScratch& fixedBaseScratch;

// out := k * G for any 128-bit k (k >= n gives (k mod n) * G; 0 and n give the
// point at infinity, flag 0 and x = y = 0), in time and memory access independent
// of k: 26 table selections (BasePointTableSelect), 26 complete additions
// (point_formulas::CompleteAddAffine, on values in registers), one
// inversion of Z (Field::Invert); no doubling, no branch on k. p must be the
// active modulus. Uses and wipes fixedBaseScratch.
void FixedBaseMultiply(const U128& k, CurvePoint& out);

// For signing: R := k * G as FixedBaseMultiply computes it, but with y left
// unspecified, and k := k^-1 mod n (0 for 0), in constant time. k must be
// below n; p must be the active modulus. On 64-bit targets the two inversions
// run side by side (InvertPair), which costs little more than one; only x is
// made affine.
void FixedBaseMultiplyX(U128& k, CurvePoint& R);

}  // namespace velmora
