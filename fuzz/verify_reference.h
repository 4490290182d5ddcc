#pragma once

// What ECDSA_Verify must answer, worked out with the library's base64 decoder
// (fuzzed on its own against a reference) and OpenSSL's curve arithmetic.

#include <cstdint>
#include <cstring>

#include "fuzz/openssl_curve.h"
#include "lib/text/base64.h"

namespace velmora::fuzz {

// The two 16-byte little-endian integers of a 44-character key or signature
// text, or false when the text is not one.
inline bool DecodePair(const char* text, BIGNUM*& first, BIGNUM*& second) {
  std::uint8_t bytes[33];
  if (std::strlen(text) != 44 || Base64Decode(text, bytes) != 32) return false;
  first = BnFromLittleEndian(bytes);
  second = BnFromLittleEndian(bytes + 16);
  return true;
}

// Coordinates are taken modulo p: the library accepts them unreduced.
inline int32_t ReferenceVerify(const char* publicKeyText, const std::uint8_t* message,
                               std::size_t messageLength, const char* signatureText) {
  const OpenSslCurve& c = Curve();
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  if (!DecodePair(publicKeyText, x, y)) return 0;
  BIGNUM* p = BnFromHex(VELMORA_CURVE_P);
  BN_nnmod(x, x, p, c.context);
  BN_nnmod(y, y, p, c.context);
  EC_POINT* q = EC_POINT_new(c.group);
  const bool onCurve = EC_POINT_set_affine_coordinates(c.group, q, x, y, c.context) == 1 &&
                       EC_POINT_is_on_curve(c.group, q, c.context) == 1;
  BIGNUM* r = nullptr;
  BIGNUM* s = nullptr;
  int32_t valid = 0;
  if (onCurve && DecodePair(signatureText, r, s) && IsScalar(r) && IsScalar(s)) {
    BIGNUM* e = DigestScalar(message, messageLength);
    valid = OpenSslVerify(q, r, s, e) ? 1 : 0;
    BN_free(e);
  }
  EC_POINT_free(q);
  for (BIGNUM* v : {x, y, p, r, s}) BN_free(v);
  return valid;
}

}  // namespace velmora::fuzz
