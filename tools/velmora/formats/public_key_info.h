#pragma once

// A public key as SubjectPublicKeyInfo (RFC 5280, RFC 5480): id-ecPublicKey with
// velmora's curve as explicit parameters, and the point uncompressed. PEM label
// "PUBLIC KEY".

#include <cstdint>
#include <span>
#include <string>

#include "tools/velmora/formats/decoded.h"
#include "tools/velmora/formats/der.h"
#include "tools/velmora/formats/integers.h"

namespace velmora::formats {

void WritePublicKeyInfo(DerWriter& writer, const PointBytes& point);

// All of `der` must be one SubjectPublicKeyInfo on velmora's curve, its point on
// the curve; else `problem` says what is wrong.
Decoded ReadPublicKeyInfo(std::span<const std::uint8_t> der, PointBytes& point,
                          std::string& problem);

}  // namespace velmora::formats
