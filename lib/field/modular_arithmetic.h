#pragma once

#include <cstdint>
#include <span>

#include "lib/field/modulus.h"
#include "lib/field/u128.h"
#include "lib/field/u128_constant_time.h"

namespace velmora {

// Arithmetic modulo the active modulus m (modularScratch.modulus), which must be
// odd with its upper 64 bits all ones: then m > 2^127 and its complement
// c = 2^128 - m (modularScratch.complement) is below 2^64, which bounds every
// loop below. "Reduced" means below m. Only m and c persist between calls. All
// but ModInverseVar run in time independent of the values of their operands (m
// is public), with no branch and no memory address chosen by them; ModInverseVar
// runs in variable time.
//
// These routines are the one front of the arithmetic: each checks its
// contract (lib/contract.h) and runs the kernel the build selects
// (lib/field/kernel.h), which keeps its values in locals.

// The modular arithmetic's state: the active modulus record, which persists,
// and the powers of ModInverse, zero between calls.
struct ModularScratch : Modulus {
  U128 inversePowers[16];  // ModInverse: x^0..x^15
};

// The Workspace's record of this layer.
extern ModularScratch& modularScratch;

// For contract checks: a modulus has been selected; m is the active one; x is
// reduced.
inline bool ModulusSelected() {
  return !U128IsZero(modularScratch.modulus);
}
inline bool ModulusIs(const U128& m) {
  return U128EqualMask(modularScratch.modulus, m) != 0;
}
inline bool ModIsReduced(const U128& x) {
  return U128LessMask(x, modularScratch.modulus) != 0;
}

// m := modulus, c := 2^128 - modulus. modulus must be odd with its upper 64 bits
// all ones; any other stops the program, in every build. Constant time.
void SelectModulus(const U128& modulus);

// x := x - m if x >= m. Exact for x < 2m, which any 128-bit x is.
void ModReduceOnce(U128& x);

// out := (a + b) mod m, fully reduced for any a, b. out may alias a and/or b.
void ModAdd(const U128& a, const U128& b, U128& out);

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

// out := (a * b) mod m, fully reduced for any a, b. out may alias a and/or b.
void ModMul(const U128& a, const U128& b, U128& out);

// x := x^-1 mod m for any x that m does not divide (m must be prime); 0 and m
// give 0. The result is reduced. Its running time depends on x: for public
// values only.
void ModInverseVar(U128& x);

// x := x^-1 mod m as x^(m-2) (Fermat; m must be prime), for secret x: fixed
// 4-bit windows over the public exponent, 124 squarings and 45 products whatever
// x is. 0 and m give 0. The result is reduced. Uses and wipes
// modularScratch.inversePowers.
void ModInverse(U128& x);

// out := the 20-byte digest read as a big-endian 160-bit integer, mod m.
void DigestToScalar(std::span<const std::uint8_t, 20> digest, U128& out);

}  // namespace velmora
