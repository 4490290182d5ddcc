#pragma once

#include "lib/field/u128.h"

namespace velmora {

// The two moduli the library computes with: the field prime
// p = 2^128 - 2^64 + 23 and the order n of the base point (p < n < 2^128).
// Limbs least significant first; lib/group/domain_parameters.h holds the rest
// of the curve.
inline constexpr U128 kFieldPrime{{0x00000017, 0x00000000, 0xffffffff, 0xffffffff}};
inline constexpr U128 kGroupOrder{{0xddc0ec4d, 0x3c348eab, 0xffffffff, 0xffffffff}};

}  // namespace velmora
