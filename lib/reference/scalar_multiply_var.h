#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// out := k * P for any 128-bit k (a k of n or more gives (k mod n) * P). P's
// coordinates may be unreduced: they are taken mod p. out may be P. p must be
// the active modulus. Uses and wipes referenceScratch. Its running time depends on
// k.
void ScalarMultiplyVar(const U128& k, const CurvePoint& P, CurvePoint& out);

}  // namespace velmora
