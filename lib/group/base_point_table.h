#pragma once

#include <cstdint>

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// Multiples of G for multiplication without doublings: a 128-bit scalar in 26
// signed 5-bit digits d_w in -16..16 (k = sum of d_w * 32^w) is the sum of the
// entries |d_w| * 32^w * G, negated where d_w < 0. Window w holds
// j * 32^w * G for j = 1..16, affine and reduced mod p: 26 * 16 * 32 bytes =
// 13 KiB of read-only data, computed by the compiler.
inline constexpr int kBasePointWindows = 26;
inline constexpr int kBasePointWindowBits = 5;
inline constexpr int kBasePointEntries = 16;

struct BasePointEntry {
  U128 x;
  U128 y;
};

// j * 32^window * G for j = 1..16, window 0..25. For public scalars only: the
// address read shows which entry is wanted.
const BasePointEntry& BasePointMultipleVar(int window, int j);

// (x, y) := the entry `magnitude` of `window` (magnitude 1..16), or x = y = 0
// for magnitude 0. Reads every entry of the window and selects with masks: time
// and memory access are independent of the magnitude. window is public.
void BasePointTableSelect(int window, std::uint32_t magnitude, U128& x, U128& y);

}  // namespace velmora
