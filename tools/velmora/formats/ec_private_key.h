#pragma once

// An EC private key in the standard forms: SEC 1's ECPrivateKey (RFC 5915, PEM
// label "EC PRIVATE KEY") and PKCS#8's PrivateKeyInfo around it (RFC 5208, PEM
// label "PRIVATE KEY"), on velmora's curve.

#include <cstdint>
#include <span>
#include <string>

#include "tools/velmora/formats/decoded.h"
#include "tools/velmora/formats/der.h"
#include "tools/velmora/formats/integers.h"

namespace velmora::formats {

// A private key d and, when known, its public key d*G; wiped when it goes.
struct PrivateKeyBytes {
  Integer128 d{};
  PointBytes q{};
  bool hasPublicKey = false;
  PrivateKeyBytes() = default;
  PrivateKeyBytes(const PrivateKeyBytes&) = delete;
  PrivateKeyBytes& operator=(const PrivateKeyBytes&) = delete;
  ~PrivateKeyBytes();
};

// All of `der` must be one ECPrivateKey that gives velmora's curve in its
// parameters, with d in 1..n-1 and, when present, a public key on the curve.
// (Whether that is d*G is for the caller to check.)
Decoded ReadEcPrivateKey(std::span<const std::uint8_t> der, PrivateKeyBytes& key,
                         std::string& problem);

// All of `der` must be one PrivateKeyInfo (version 0, or 1 as RFC 5958's
// OneAsymmetricKey, which may give the public key outside too) of an EC key on
// velmora's curve holding an ECPrivateKey as above (whose own parameters, if
// any, must agree).
Decoded ReadPrivateKeyInfo(std::span<const std::uint8_t> der, PrivateKeyBytes& key,
                           std::string& problem);

// PrivateKeyInfo as OpenSSL writes one: the curve in the algorithm, and inside
// the ECPrivateKey, d as 16 bytes and the public key, which must be known.
void WritePrivateKeyInfo(DerWriter& writer, const PrivateKeyBytes& key);

}  // namespace velmora::formats
