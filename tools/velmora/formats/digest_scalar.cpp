/*
 * Reduces a 20-byte SHA-1 digest, read big-endian, modulo the curve order n to give e.
 */
#include "tools/velmora/formats/digest_scalar.h"

#include "tools/velmora/formats/curve_parameters.h"
#include "tools/velmora/formats/public_arithmetic.h"

namespace velmora::formats {

Integer128 DigestScalarVar(std::span<const std::uint8_t, 20> sha1Digest) {
  return ReduceBytesVar(sha1Digest, kCurve.n);
}

}  // namespace velmora::formats
