#pragma once

#include "lib/field/u128.h"

namespace velmora {

// A modulus m as the arithmetic kernels take it: odd, its upper 64 bits all
// ones (so m > 2^127), and beside it the complement c = 2^128 - m, below 2^64.
// Since 2^128 = c (mod m), H * 2^128 + L reduces as H * c + L.
struct Modulus {
  U128 modulus;
  U128 complement;
};

// True for the moduli the kernels take: odd, upper 64 bits all ones.
constexpr bool ModulusShapeIsValid(const U128& m) {
  return (m.limb[0] & 1u) == 1u && (m.limb[2] & m.limb[3]) == 0xffffffff;
}

// The record of m, which must have the shape above. An odd m has a nonzero low
// limb, so 2^128 - m takes no borrow across the limbs.
constexpr Modulus MakeModulus(const U128& m) {
  return {m, {{0u - m.limb[0], ~m.limb[1], ~m.limb[2], ~m.limb[3]}}};
}

}  // namespace velmora
