#pragma once

#include <cstdint>
#include <span>

#include "lib/field/modulus.h"
#include "lib/field/u128.h"
#include "lib/field/u128_constant_time.h"

namespace velmora {

// Arithmetic modulo the active modulus m (activeModulus.modulus), which must be
// odd with its upper 64 bits all ones: then m > 2^127 and its complement
// c = 2^128 - m (activeModulus.complement) is below 2^64, which bounds every
// loop below. "Reduced" means below m. Only m and c persist between calls.
// Every routine runs in time independent of the values of its operands (m is
// public), with no branch and no memory address chosen by them, checks its
// contract (lib/contract.h) and runs the kernel the build selects
// (lib/field/kernel.h), which keeps its values in locals. These are the forms
// the exports call outside the hot paths; the inline fixed-modulus arithmetic
// (lib/field/fixed_field.h) runs those, and the reference layer
// (lib/reference/modular_arithmetic.h) holds the rest of the active-modulus forms.

// The Workspace's record of this layer: the active modulus, which persists.
extern Modulus& activeModulus;

// For contract checks: a modulus has been selected; m is the active one; x is
// reduced.
inline bool ModulusSelected() {
  return !U128IsZero(activeModulus.modulus);
}
inline bool ModulusIs(const U128& m) {
  return U128EqualMask(activeModulus.modulus, m) != 0;
}
inline bool ModIsReduced(const U128& x) {
  return U128LessMask(x, activeModulus.modulus) != 0;
}

// m := modulus, c := 2^128 - modulus. modulus must be odd with its upper 64 bits
// all ones; any other stops the program, in every build.
void SelectModulus(const U128& modulus);

// x := x - m if x >= m. Exact for x < 2m, which any 128-bit x is.
void ModReduceOnce(U128& x);

// out := (a + b) mod m, fully reduced for any a, b. out may alias a and/or b.
void ModAdd(const U128& a, const U128& b, U128& out);

// out := (a * b) mod m, fully reduced for any a, b. out may alias a and/or b.
void ModMul(const U128& a, const U128& b, U128& out);

// out := the 20-byte digest read as a big-endian 160-bit integer, mod m.
void DigestToScalar(std::span<const std::uint8_t, 20> digest, U128& out);

}  // namespace velmora
