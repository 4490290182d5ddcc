#pragma once

#include <cstdint>

#include "lib/curve_point.h"
#include "lib/random_pool.h"
#include "lib/u128.h"

namespace velmora {

// The library's one static working area. Every working value, secrets included,
// has one fixed place here and is wiped in place before the routine or export
// that wrote it returns. Between calls everything is zero except the pool, the
// last message digest and the active modulus with its complement.
struct Workspace {
  // 256-bit temporaries of the modular arithmetic.
  U256 digestWide;  // DigestToScalar
  U256 product;     // ModMul

  // Slots of the exported operations.
  U128 e;   // message digest mod n
  U128 k;   // nonce, then its inverse
  U128 u1;  // e*w; during the public-key check x^3 + a*x + b
  U128 u2;  // r*w; during the public-key check a*x, then y^2
  U128 r;
  U128 s;  // in verification w = s^-1 after inversion
  U128 d;  // private key
  std::uint8_t digest[20];
  CurvePoint productPoint;
  CurvePoint sumPoint;
  CurvePoint publicPoint;
  // Byte form of a key or signature on its way to or from text; the decoder may
  // write 3 bytes per 4 characters (33 for 44 characters) before the count is checked.
  std::uint8_t blob[33];

  // Scratch of the curve routines.
  U128 t1;
  U128 t2;
  U128 t3;
  U128 scalar;
  JacobianPoint multiple;     // running multiple Q of ScalarMultiply
  JacobianPoint accumulator;  // R of ScalarMultiply

  RandomPool pool;

  // Scratch of the modular arithmetic.
  U128 inverseU;
  U128 inverseV;
  U128 inverseX1;
  U128 inverseX2;
  U128 modulus;               // active modulus m
  U128 complement;            // 2^128 - m
  U256 fold;                  // folding products of ModReduceWide
  std::uint32_t lowLimbs[5];  // product limbs 0..4 inside U128Multiply
};

extern Workspace workspace;

// Wipes every slot of the exported operations (e to blob) except `digest`, which
// holds only the public digest of the last message. Each export calls it on its
// way out, whichever slots it wrote.
void ClearExportSlots();

}  // namespace velmora
