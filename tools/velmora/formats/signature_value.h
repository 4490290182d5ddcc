#pragma once

// A signature as ECDSA-Sig-Value (RFC 3279): SEQUENCE { r INTEGER, s INTEGER }.

#include <cstdint>
#include <span>
#include <string>

#include "tools/velmora/formats/decoded.h"
#include "tools/velmora/formats/der.h"
#include "tools/velmora/formats/integers.h"

namespace velmora::formats {

void WriteSignatureValue(DerWriter& writer, const Integer128& r, const Integer128& s);

// All of `der` must be one ECDSA-Sig-Value whose r and s fit in 128 bits (any
// value that does, 0 included: the range is the verifier's to judge).
Decoded ReadSignatureValue(std::span<const std::uint8_t> der, Integer128& r, Integer128& s,
                           std::string& problem);

}  // namespace velmora::formats
