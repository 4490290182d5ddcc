#pragma once

#include "lib/curve_point.h"
#include "lib/u128.h"

namespace velmora {

// out := k * G for any 128-bit k (k >= n gives (k mod n) * G; 0 and n give the
// point at infinity, flag 0 and x = y = 0), in time and memory access independent
// of k: 26 table selections (BasePointTableSelect), 26 complete additions
// (the inline formulas of ProjectiveAddAffine, on values in registers), one
// ProjectiveToAffine; no doubling, no branch on k. p must be the active
// modulus. Uses and wipes curveScratch.sum, entryX and entryY.
void FixedBaseMultiply(const U128& k, CurvePoint& out);

// For signing: x := the x-coordinate of k * G (0 at infinity) and k := k^-1
// mod n (0 for 0), in constant time like FixedBaseMultiply. The two inversions
// run side by side (InvertPair), which costs little more than one. k must be
// below n; needs no active modulus. Its values stay in registers and on the
// stack, where the exports' scrub reaches.
void FixedBaseMultiplyX(U128& k, U128& x);

}  // namespace velmora
