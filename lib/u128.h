#pragma once

#include <cstdint>

namespace velmora {

// 128-bit unsigned integer, four 32-bit limbs, least significant first.
struct U128 {
  std::uint32_t limb[4];
};

// 256-bit unsigned integer; limbs 0..3 and 4..7 are each laid out as a U128.
struct U256 {
  std::uint32_t limb[8];
};

}  // namespace velmora
