#pragma once

// velmora's curve in the standard formats: the AlgorithmIdentifier of an EC key
// (id-ecPublicKey) with the curve as explicit ECParameters (RFC 3279, RFC 5480,
// SEC 1: prime field, a, b, the uncompressed base point, n, cofactor 1). There
// is no name (OID) for this curve, so the parameters travel in full.

#include <span>
#include <string>

#include "lib/velmora.h"
#include "tools/velmora/formats/decoded.h"
#include "tools/velmora/formats/der.h"
#include "tools/velmora/formats/integers.h"

namespace velmora::formats {

struct CurveConstants {
  Integer128 p, a, b, n;
  PointBytes g;
};

inline constexpr CurveConstants kCurve = {
    IntegerFromHex(VELMORA_CURVE_P),
    IntegerFromHex(VELMORA_CURVE_A),
    IntegerFromHex(VELMORA_CURVE_B),
    IntegerFromHex(VELMORA_CURVE_N),
    {IntegerFromHex(VELMORA_CURVE_GX), IntegerFromHex(VELMORA_CURVE_GY)}};

// ECParameters, explicit.
void WriteCurveParameters(DerWriter& writer);
// AlgorithmIdentifier { id-ecPublicKey, ECParameters }.
void WriteEcAlgorithm(DerWriter& writer);

// Reads ECParameters and checks they describe velmora's curve: foreign, with
// what differs in the reader's problem, for a named curve, implicit parameters
// or any value that is not ours. A seed is allowed and ignored, as is a missing
// cofactor; the base point may be compressed.
Decoded ReadCurveParameters(DerReader& reader);
// Reads AlgorithmIdentifier { id-ecPublicKey, ECParameters } the same way.
Decoded ReadEcAlgorithm(DerReader& reader);

// The uncompressed form 04 || x || y of a point.
void EncodePoint(const PointBytes& point, std::uint8_t (&out)[33]);
// Reads a point in the uncompressed form and checks that it lies on the curve.
Decoded DecodePoint(std::span<const std::uint8_t> bytes, PointBytes& point, std::string& problem);

bool IsOnCurveVar(const PointBytes& point);

}  // namespace velmora::formats
