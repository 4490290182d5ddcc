#pragma once

#include <cstdint>

#include "lib/field/u128.h"

namespace velmora {

// Affine point. flag 0 is the point at infinity (x, y then mean nothing);
// finite points carry flag 1. x and y are adjacent: together they are the
// 32-byte public-key block.
struct CurvePoint {
  std::uint32_t flag;
  U128 x;
  U128 y;
};

// Jacobian point (X/Z^2, Y/Z^3); Z = 0 is the point at infinity.
struct JacobianPoint {
  U128 X;
  U128 Y;
  U128 Z;
};

}  // namespace velmora
