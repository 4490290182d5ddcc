#pragma once

#include <cstdint>

#include "lib/field/modular_arithmetic.h"
#include "lib/field/u128.h"

namespace velmora {

// The rest of the arithmetic modulo the active modulus m
// (lib/field/modular_arithmetic.h, whose rules hold here), and the plain
// 256-bit product: what the tests hold the kernels and the fast paths against.

// out := (a + w) mod m, fully reduced for any a. out may alias a.
void ModAddWord(const U128& a, std::uint32_t w, U128& out);

// out := a - b, plus m when a < b: (a - b) mod m for reduced a, b, and the plain
// difference whenever a >= b. out may alias a and/or b.
void ModSub(const U128& a, const U128& b, U128& out);

// x := x / 2 mod m. x must be reduced; the result is then reduced.
void ModHalve(U128& x);

// out := x mod m, fully reduced, for any x. out may be x.low; an out that
// overlaps x.high stops the program, in every build.
void ModReduceWide(const U256& x, U128& out);

// x := x^-1 mod m for any x that m does not divide (m must be prime); 0 and m
// give 0. The result is reduced. Its running time depends on x: for public
// values only.
void ModInverseVar(U128& x);

// x := x^-1 mod m as x^(m-2) (Fermat; m must be prime), for secret x: fixed
// 4-bit windows over the public exponent, 124 squarings and 45 products whatever
// x is. 0 and m give 0. The result is reduced. Uses and wipes
// referenceScratch.inversePowers.
void ModInverse(U128& x);

// product := a * b, all 256 bits, by the build's arithmetic kernel. product may
// overlap a, b or both in any way. Constant time.
void U128Multiply(const U128& a, const U128& b, U256& product);

}  // namespace velmora
