#pragma once

#include "lib/field/curve_moduli.h"
#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// y^2 = x^3 + a*x + b over GF(p), base point G of prime order n.
struct DomainParameters {
  U128 a;
  U128 b;
  U128 p;
  U128 n;
  CurvePoint G;
};

// The curve y^2 = x^3 + a*x + b over GF(p): p = 2^128 - 2^64 + 23, a = p - 3,
// b and G derived from SHA-1 of a public seed (docs/curve.md,
// tools/curvegen/curvegen.gp). G has prime order n = the number of points, and
// p < n < 2^128. Limbs least significant first.
inline constexpr DomainParameters kDomainParameters{
    .a = {{0x00000014, 0x00000000, 0xffffffff, 0xffffffff}},
    .b = {{0xdc8cd375, 0x1122203d, 0x33842dfe, 0x64dce906}},
    .p = kFieldPrime,
    .n = kGroupOrder,
    .G = {.flag = 1,
          .x = {{0x87626b1b, 0x5c76188f, 0x50a099c2, 0x35bc4878}},
          .y = {{0x5807ba4e, 0x5a0e12b6, 0x68667d54, 0x0ba27eed}}},
};

// Make p, respectively n, the active modulus of the modular arithmetic: curve
// arithmetic runs with p, scalar arithmetic with n.
void SelectFieldModulus();
void SelectOrderModulus();

}  // namespace velmora
