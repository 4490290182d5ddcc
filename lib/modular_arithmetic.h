#pragma once

#include <cstdint>
#include <span>

#include "lib/u128.h"

namespace velmora {

// Arithmetic modulo the active modulus m (modularScratch.modulus), which must be
// odd with its upper 64 bits all ones: then m > 2^127 and its complement
// c = 2^128 - m (modularScratch.complement) is below 2^64, which bounds every
// loop below. "Reduced" means below m. Every routine wipes the scratch it used
// before returning; only m and c persist. All but ModInverse run in time
// independent of the values of their operands (m is public), with no branch
// and no memory address chosen by them; ModInverse runs in variable time.
//
// Two paths implement these routines with the same results and aliasing rules.
// The 64-bit path (modular_arithmetic_64.cpp; the build's choice where the
// compiler has unsigned __int128, unless VELMORA_PORTABLE_ARITHMETIC is ON)
// holds values as 64-bit words in registers and needs none of the buffers
// below (checked free of value-dependent branches in the machine code of GCC 12
// and Clang 14 from -O1 up). The portable path (modular_arithmetic.cpp, 32-bit
// limbs; the 32-bit targets' path) keeps its temporaries in the buffers below.

// The 256-bit temporaries of the portable ModMul and DigestToScalar. They sit in the
// Workspace apart from the rest of the scratch, ahead of the export slots; all
// zero between calls.
struct WideTemporaries {
  U256 digestWide;  // DigestToScalar
  U256 product;     // ModMul
};

// The rest of the modular arithmetic's state. Everything but the active modulus
// and its complement is zero between calls.
struct ModularScratch {
  U128 inverseU;  // portable ModInverse: u, v, x1, x2
  U128 inverseV;
  U128 inverseX1;
  U128 inverseX2;
  U128 modulus;            // active modulus m; persists
  U128 complement;         // 2^128 - m; persists
  U256 fold;               // folding products of the portable ModReduceWide
  U128 inversePowers[16];  // ModInverseConstantTime: x^0..x^15
};

// The Workspace's records of this layer.
extern WideTemporaries& wideTemporaries;
extern ModularScratch& modularScratch;

// For contract checks: a modulus has been selected; m is the active one; x is
// reduced.
inline bool ModulusSelected() {
  return !U128IsZero(modularScratch.modulus);
}
inline bool ModulusIs(const U128& m) {
  return U128Compare(modularScratch.modulus, m) == 0;
}
inline bool ModIsReduced(const U128& x) {
  return U128Compare(x, modularScratch.modulus) < 0;
}

// m := modulus, c := 2^128 - modulus. modulus must be odd with its upper 64 bits
// all ones. Constant time.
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

// out := x mod m, fully reduced, for any x. out may be x.low but must not
// overlap x.high. Portable path: uses and wipes modularScratch.fold.
void ModReduceWide(const U256& x, U128& out);

// out := (a * b) mod m, fully reduced for any a, b. out may alias a and/or b.
// Portable path: uses and wipes wideTemporaries.product.
void ModMul(const U128& a, const U128& b, U128& out);

// x := x^-1 mod m for any x that m does not divide (m must be prime); 0 and m
// give 0. The result is reduced. Its running time depends on x: for public
// values only. Portable path: uses and wipes modularScratch.inverseU..X2; the
// 64-bit path keeps u, v, x1 and x2 in locals.
void ModInverse(U128& x);

// x := x^-1 mod m as x^(m-2) (Fermat; m must be prime), for secret x: fixed
// 4-bit windows over the public exponent, 124 squarings and 45 products whatever
// x is. 0 and m give 0. The result is reduced. Uses and wipes
// modularScratch.inversePowers.
void ModInverseConstantTime(U128& x);

// out := the 20-byte digest read as a big-endian 160-bit integer, mod m.
// Portable path: uses and wipes wideTemporaries.digestWide.
void DigestToScalar(std::span<const std::uint8_t, 20> digest, U128& out);

}  // namespace velmora
