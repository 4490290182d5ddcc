#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "lib/u128.h"

namespace velmora {

// Keys and signatures hold their integers least significant byte first, which is
// exactly how a U128 lies in memory on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "byte forms assume little-endian");
static_assert(sizeof(U128) == 16);

// bytes[0..15] := x, least significant byte first.
inline void U128ToBytes(const U128& x, std::uint8_t* bytes) {
  std::memcpy(bytes, x.limb, 16);
}

// x := bytes[0..15], least significant byte first.
inline void U128FromBytes(const std::uint8_t* bytes, U128& x) {
  std::memcpy(x.limb, bytes, 16);
}

}  // namespace velmora
