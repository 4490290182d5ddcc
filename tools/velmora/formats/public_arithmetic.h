#pragma once

// Arithmetic modulo a 128-bit m for values that are no secret (a message's
// digest, a public key's coordinates): short and plain, in variable time. The
// keys' own arithmetic is the library's.

#include <cstdint>
#include <span>

#include "tools/velmora/formats/integers.h"

namespace velmora::formats {

// -1, 0 or 1 as a < b, a == b, a > b.
int CompareIntegersVar(const Integer128& a, const Integer128& b);

// The big-endian number in `bytes` (any length) mod m; m must not be 0.
Integer128 ReduceBytesVar(std::span<const std::uint8_t> bytes, const Integer128& m);

// (a + b) mod m and (a * b) mod m for a, b below m.
Integer128 AddModuloVar(const Integer128& a, const Integer128& b, const Integer128& m);
Integer128 MultiplyModuloVar(const Integer128& a, const Integer128& b, const Integer128& m);

}  // namespace velmora::formats
