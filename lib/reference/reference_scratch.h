#pragma once

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"
#include "lib/random/hmac_sha1.h"

namespace velmora {

// The reference layer's static working area, apart from the Workspace the
// exports share: the same rule, every value wiped in place before the routine
// that wrote it returns, so it is all zero between calls.
struct ReferenceScratch {
  U128 t1;  // temporaries of the affine and Jacobian curve routines
  U128 t2;
  U128 t3;
  U128 scalar;                // ScalarMultiplyVar: copy of k, shifted out bit by bit
  JacobianPoint multiple;     // ScalarMultiplyVar: running multiple Q
  JacobianPoint accumulator;  // ScalarMultiplyVar: sum R
  U128 inversePowers[16];     // ModInverse: x^0..x^15
  HmacSha1Key hmacKey;        // HmacSha1: the key's padded blocks
};

extern ReferenceScratch referenceScratch;

}  // namespace velmora
