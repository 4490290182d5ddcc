#pragma once

// e, the number ECDSA signs for a message: here the whole 160-bit SHA-1 digest,
// read big-endian, reduced mod n. A standard verifier takes e as the "digest"
// when given these 16 big-endian bytes, since it keeps a digest's leftmost 128
// bits, which are then all of e.

#include <cstdint>
#include <span>

#include "tools/velmora/formats/integers.h"

namespace velmora::formats {

Integer128 DigestScalarVar(std::span<const std::uint8_t, 20> sha1Digest);

}  // namespace velmora::formats
