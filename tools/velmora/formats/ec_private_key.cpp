/*
 * Reads an EC private key from DER, either as a bare ECPrivateKey or wrapped in PrivateKeyInfo,
 * and writes the PrivateKeyInfo form. Both readers parse their outer layers and then pass the
 * ECPrivateKey SEQUENCE's contents to one shared routine. That routine checks the version, the
 * scalar's length, the optional curve parameters and the optional public key before it writes d.
 * Every DerReader made along the way shares the caller's problem string, so the first structural
 * fault found is the one reported. Checks on meaning assign problem directly instead.
 */
#include "tools/velmora/formats/ec_private_key.h"

#include <cstring>

#include "primitives/secure_wipe.h"
#include "tools/velmora/formats/curve_parameters.h"

namespace velmora::formats {
namespace {

// OneAsymmetricKey's publicKey, [1] IMPLICIT BIT STRING.
constexpr std::uint8_t kDerPublicKeyField = 0x81;

// 1 <= d < n, without a branch or an address chosen by d's bytes.
bool InScalarRange(const Integer128& d) {
  // Subtracts n from d one byte at a time, starting at the least significant end (index 15, since
  // Integer128 is big-endian), and keeps only the borrow. A final borrow of 1 means d < n. For
  // example, d[15] = 0x05 and n[15] = 0x07 give 0xfffffffe, whose bit 8 is a borrow of 1.
  std::uint32_t borrow = 0, any = 0;
  for (std::size_t i = d.size(); i-- > 0;) {
    const std::uint32_t difference = std::uint32_t{d[i]} - kCurve.n[i] - borrow;
    borrow = (difference >> 8) & 1;
    any |= d[i];
  }
  // any is the OR of d's bytes, so it is at most 0xff, and (any + 0xff) >> 8 is 1 exactly when d
  // is nonzero. The AND therefore needs both d < n and d != 0.
  return (borrow & ((any + 0xff) >> 8)) != 0;
}

// The contents of an ECPrivateKey SEQUENCE. Its own parameters ([0]) are
// optional inside PrivateKeyInfo, which carries them, and required alone.
Decoded ReadEcPrivateKeyContents(DerReader& contents, PrivateKeyBytes& key,
                                 bool parametersRequired) {
  std::string& problem = *contents.problem;
  std::uint32_t version = 0;
  std::span<const std::uint8_t> scalar;
  if (!DerReadSmallInteger(contents, version)) return Decoded::malformed;
  if (version != 1) {
    DerFail(contents, "an ECPrivateKey of version " + std::to_string(version) + ", not 1");
    return Decoded::malformed;
  }
  if (!DerReadOctetString(contents, scalar)) return Decoded::malformed;
  // An empty scalar, or one longer than 16 bytes, is a well-formed key of another size, so it
  // counts as foreign rather than malformed. A shorter scalar is taken as having leading zeros.
  if (scalar.empty() || scalar.size() > key.d.size()) {
    problem =
        "its private key is " + std::to_string(scalar.size()) + " bytes long; velmora's are 16";
    return Decoded::foreign;
  }
  if (DerNextIs(contents, kDerContext0)) {
    DerReader parameters;
    if (!DerReadElement(contents, kDerContext0, parameters)) return Decoded::malformed;
    const Decoded curve = ReadCurveParameters(parameters);
    if (curve != Decoded::ok) return curve;
    if (!DerReadEnd(parameters, "the parameters")) return Decoded::malformed;
  } else if (parametersRequired) {
    problem = "it names no curve (its ECPrivateKey has no parameters)";
    return Decoded::foreign;
  }
  key.hasPublicKey = false;
  if (DerNextIs(contents, kDerContext1)) {
    DerReader field;
    std::span<const std::uint8_t> bits;
    if (!DerReadElement(contents, kDerContext1, field) || !DerReadBitString(field, bits) ||
        !DerReadEnd(field, "the public key")) {
      return Decoded::malformed;
    }
    std::string pointProblem;
    const Decoded point = DecodePoint(bits, key.q, pointProblem);
    if (point != Decoded::ok) {
      problem = "its public key is " + pointProblem;
      return point;
    }
    key.hasPublicKey = true;
  }
  if (!DerReadEnd(contents, "the ECPrivateKey")) return Decoded::malformed;
  // d is written only after the whole structure has been read, and it is right-aligned: a 15-byte
  // scalar fills d[1..15] and leaves d[0] zero.
  key.d.fill(0);
  std::memcpy(key.d.data() + key.d.size() - scalar.size(), scalar.data(), scalar.size());
  if (!InScalarRange(key.d)) {
    SecureWipe(key.d);
    problem = "its private key is not in 1..n-1";
    return Decoded::foreign;
  }
  return Decoded::ok;
}

}  // namespace

PrivateKeyBytes::~PrivateKeyBytes() {
  SecureWipe(d);
}

Decoded ReadEcPrivateKey(std::span<const std::uint8_t> der, PrivateKeyBytes& key,
                         std::string& problem) {
  // Parameters are required here, since nothing outside names the curve.
  DerReader input = DerReadAll(der, problem);
  DerReader contents;
  if (!DerReadElement(input, kDerSequence, contents)) return Decoded::malformed;
  const Decoded decoded = ReadEcPrivateKeyContents(contents, key, true);
  if (decoded != Decoded::ok) return decoded;
  return DerReadEnd(input, "the ECPrivateKey") ? Decoded::ok : Decoded::malformed;
}

Decoded ReadPrivateKeyInfo(std::span<const std::uint8_t> der, PrivateKeyBytes& key,
                           std::string& problem) {
  DerReader input = DerReadAll(der, problem);
  DerReader info, inner, contents;
  std::uint32_t version = 0;
  std::span<const std::uint8_t> wrapped;
  if (!DerReadElement(input, kDerSequence, info) || !DerReadSmallInteger(info, version)) {
    return Decoded::malformed;
  }
  // Version 1 is RFC 5958's OneAsymmetricKey, which may carry the public key
  // after the attributes too.
  if (version > 1) {
    DerFail(info, "a PrivateKeyInfo of version " + std::to_string(version) + ", not 0 or 1");
    return Decoded::malformed;
  }
  const Decoded algorithm = ReadEcAlgorithm(info);
  if (algorithm != Decoded::ok) return algorithm;
  if (!DerReadOctetString(info, wrapped)) return Decoded::malformed;
  // Attributes, which say nothing about the key.
  if (DerNextIs(info, kDerContext0)) {
    DerReader attributes;
    if (!DerReadElement(info, kDerContext0, attributes)) return Decoded::malformed;
  }
  std::span<const std::uint8_t> outerPoint;
  // Only version 1 may carry the outer public key. Under version 0 such a field is left unread, so
  // it fails the end check below as trailing bytes.
  if (version == 1 && DerNextIs(info, kDerPublicKeyField)) {
    DerReader field;
    if (!DerReadElement(info, kDerPublicKeyField, field)) return Decoded::malformed;
    // The first content byte is the BIT STRING's count of unused bits and must be 0. A field that
    // holds only that byte leaves outerPoint empty, and it is then treated as no outer key.
    if (field.rest.empty() || field.rest[0] != 0) {
      DerFail(field, "a public key that is not whole bytes");
      return Decoded::malformed;
    }
    outerPoint = field.rest.subspan(1);
  }
  if (!DerReadEnd(info, "the PrivateKeyInfo") || !DerReadEnd(input, "the PrivateKeyInfo")) {
    return Decoded::malformed;
  }
  // The inner reader shares the outer origin and problem, so offsets in its problems count from
  // the start of der, into which wrapped points.
  inner = {wrapped, input.origin, input.problem};
  if (!DerReadElement(inner, kDerSequence, contents)) return Decoded::malformed;
  const Decoded decoded = ReadEcPrivateKeyContents(contents, key, false);
  if (decoded != Decoded::ok) return decoded;
  if (!DerReadEnd(inner, "the ECPrivateKey")) return Decoded::malformed;
  if (!outerPoint.empty()) {
    PointBytes point;
    std::string pointProblem;
    const Decoded outer = DecodePoint(outerPoint, point, pointProblem);
    if (outer != Decoded::ok) {
      problem = "its public key is " + pointProblem;
      return outer;
    }
    // If both an inner and an outer public key are given, they must match coordinate for
    // coordinate. Otherwise the outer one supplies q.
    if (key.hasPublicKey && (point.x != key.q.x || point.y != key.q.y)) {
      problem = "it holds two public keys that differ";
      return Decoded::malformed;
    }
    key.q = point;
    key.hasPublicKey = true;
  }
  return Decoded::ok;
}

void WritePrivateKeyInfo(DerWriter& writer, const PrivateKeyBytes& key) {
  // Elements are closed innermost first, because DerClose writes a length in front of contents
  // already written. The outer version is 0, the inner version is 1, and the inner key carries no
  // parameters.
  const std::size_t info = DerOpen(writer, kDerSequence);
  DerWriteSmallInteger(writer, 0);
  WriteEcAlgorithm(writer);
  const std::size_t wrapped = DerOpen(writer, kDerOctetString);
  const std::size_t inner = DerOpen(writer, kDerSequence);
  DerWriteSmallInteger(writer, 1);
  DerWriteElement(writer, kDerOctetString, key.d);
  const std::size_t field = DerOpen(writer, kDerContext1);
  std::uint8_t encoded[33];
  EncodePoint(key.q, encoded);
  DerWriteBitString(writer, encoded);
  DerClose(writer, field);
  DerClose(writer, inner);
  DerClose(writer, wrapped);
  DerClose(writer, info);
}

}  // namespace velmora::formats
