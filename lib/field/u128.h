#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "primitives/secure_wipe.h"

namespace velmora {

// 128-bit unsigned integer, four 32-bit limbs, least significant first.
struct U128 {
  std::uint32_t limb[4];
};

// 256-bit unsigned integer: limbs 0..3 in `low`, limbs 4..7 in `high`, so each
// half is a U128 of its own and the whole is eight limbs, least significant first.
struct U256 {
  U128 low;
  U128 high;
};

// All U128 routines run in variable time only where they say so; none reads
// the active modulus.

// True when x = 0. Constant time.
inline bool U128IsZero(const U128& x) {
  return (x.limb[0] | x.limb[1] | x.limb[2] | x.limb[3]) == 0;
}

// True when x = 1. Constant time.
inline bool U128IsOne(const U128& x) {
  return ((x.limb[0] ^ 1u) | x.limb[1] | x.limb[2] | x.limb[3]) == 0;
}

// -1, 0 or 1 as a < b, a = b, a > b (unsigned). Variable time: stops at the
// most significant limb that differs.
inline int U128CompareVar(const U128& a, const U128& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  }
  return 0;
}

// destination := source; the two may be the same record.
inline void U128Copy(const U128& source, U128& destination) {
  destination = source;
}

// x := 0, in a way the compiler may not drop; the wipe for U128 secrets.
inline void U128Clear(U128& x) {
  SecureWipe(x);
}

// x := floor(x / 2); returns the bit shifted out. Constant time.
inline std::uint32_t U128ShiftRight(U128& x) {
  const std::uint32_t out = x.limb[0] & 1u;
  x.limb[0] = (x.limb[0] >> 1) | (x.limb[1] << 31);
  x.limb[1] = (x.limb[1] >> 1) | (x.limb[2] << 31);
  x.limb[2] = (x.limb[2] >> 1) | (x.limb[3] << 31);
  x.limb[3] >>= 1;
  return out;
}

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
