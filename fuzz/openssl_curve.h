#pragma once

// The curve in OpenSSL, built from the hex texts lib/velmora.h publishes: the
// independent judge of what the fuzzed exports return.

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/sha.h>

#include <cstddef>
#include <cstdint>

#include "lib/velmora.h"

namespace velmora::fuzz {

struct OpenSslCurve {
  EC_GROUP* group = nullptr;
  BIGNUM* n = nullptr;
  BN_CTX* context = nullptr;
};

inline BIGNUM* BnFromHex(const char* hex) {
  BIGNUM* value = nullptr;
  BN_hex2bn(&value, hex);
  return value;
}

// Built on first use and kept for the whole run.
inline const OpenSslCurve& Curve() {
  static const OpenSslCurve curve = [] {
    OpenSslCurve c;
    c.context = BN_CTX_new();
    c.n = BnFromHex(VELMORA_CURVE_N);
    BIGNUM* p = BnFromHex(VELMORA_CURVE_P);
    BIGNUM* a = BnFromHex(VELMORA_CURVE_A);
    BIGNUM* b = BnFromHex(VELMORA_CURVE_B);
    BIGNUM* gx = BnFromHex(VELMORA_CURVE_GX);
    BIGNUM* gy = BnFromHex(VELMORA_CURVE_GY);
    c.group = EC_GROUP_new_curve_GFp(p, a, b, c.context);
    EC_POINT* g = EC_POINT_new(c.group);
    EC_POINT_set_affine_coordinates(c.group, g, gx, gy, c.context);
    EC_GROUP_set_generator(c.group, g, c.n, BN_value_one());
    EC_POINT_free(g);
    for (BIGNUM* x : {p, a, b, gx, gy}) BN_free(x);
    return c;
  }();
  return curve;
}

// A little-endian 16-byte integer, as keys and signatures hold them.
inline BIGNUM* BnFromLittleEndian(const std::uint8_t* bytes) {
  return BN_lebin2bn(bytes, 16, nullptr);
}

// 1 <= x < n.
inline bool IsScalar(const BIGNUM* x) {
  return !BN_is_zero(x) && !BN_is_negative(x) && BN_cmp(x, Curve().n) < 0;
}

// The whole SHA-1 digest of the message, read big-endian, modulo n.
inline BIGNUM* DigestScalar(const std::uint8_t* message, std::size_t size) {
  std::uint8_t digest[SHA_DIGEST_LENGTH];
  SHA1(message, size, digest);
  BIGNUM* e = BN_bin2bn(digest, sizeof digest, nullptr);
  BN_nnmod(e, e, Curve().n, Curve().context);
  return e;
}

// ECDSA verification written out: with w = s^-1, X = (e w) G + (r w) Q must be
// finite with x(X) = r mod n. r and s must already be scalars.
inline bool OpenSslVerify(const EC_POINT* q, const BIGNUM* r, const BIGNUM* s, const BIGNUM* e) {
  const OpenSslCurve& c = Curve();
  BIGNUM* w = BN_mod_inverse(nullptr, s, c.n, c.context);
  BIGNUM* u1 = BN_new();
  BIGNUM* u2 = BN_new();
  BIGNUM* x = BN_new();
  BN_mod_mul(u1, e, w, c.n, c.context);
  BN_mod_mul(u2, r, w, c.n, c.context);
  EC_POINT* point = EC_POINT_new(c.group);
  EC_POINT_mul(c.group, point, u1, q, u2, c.context);
  bool valid = false;
  if (!EC_POINT_is_at_infinity(c.group, point) &&
      EC_POINT_get_affine_coordinates(c.group, point, x, nullptr, c.context) == 1) {
    BN_nnmod(x, x, c.n, c.context);
    valid = BN_cmp(x, r) == 0;
  }
  EC_POINT_free(point);
  for (BIGNUM* v : {w, u1, u2, x}) BN_free(v);
  return valid;
}

}  // namespace velmora::fuzz
