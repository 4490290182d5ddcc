#pragma once

#include "lib/u128.h"

namespace velmora {

// out := a random value in 1..n-1: 16 pool bytes read as a U128, minus n once if
// they are n or more, drawn again while 0. n must be the active modulus. The draw
// holds a secret (a private key or a nonce); the caller owns `out` and wipes it.
void RandomScalar(U128& out);

}  // namespace velmora
