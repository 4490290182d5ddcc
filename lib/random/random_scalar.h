#pragma once

#include "lib/field/u128.h"

namespace velmora {

// out := a random value in 1..n-1: 16 pool bytes read as a U128, minus n once if
// they are n or more, drawn again while 0. n must be the active modulus. The draw
// is a private key: constant time in its value (a draw of 0 shows, and is thrown
// away). The caller owns `out` and wipes it.
void RandomScalar(U128& out);

}  // namespace velmora
