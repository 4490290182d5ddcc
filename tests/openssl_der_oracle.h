#pragma once

// OpenSSL's verdict on a DER signature or public key, the oracle for
// velmora's strict decoder (tools/velmora/formats). OpenSSL's parser is lenient
// (BER lengths, leading zeros), so an input counts as accepted when OpenSSL
// parses all of it and writes the very same bytes back (the check its own
// ECDSA verification makes of a signature), and, for the values, when they
// fit velmora's: r and s below 2^128, a public key on velmora's curve.

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "lib/velmora.h"
#include "tools/velmora/formats/integers.h"

namespace velmora::test {

// `value` as 16 big-endian bytes; false when it needs more (or is negative).
inline bool ToInteger128(const BIGNUM* value, formats::Integer128& out) {
  return !BN_is_negative(value) && BN_bn2binpad(value, out.data(), 16) == 16;
}

inline bool SameAsWritten(std::span<const std::uint8_t> input, const unsigned char* written,
                          int length) {
  return length >= 0 && static_cast<std::size_t>(length) == input.size() &&
         std::memcmp(written, input.data(), input.size()) == 0;
}

struct SignatureValues {
  formats::Integer128 r{}, s{};
};

inline std::optional<SignatureValues> OpenSslReadSignature(std::span<const std::uint8_t> input) {
  const unsigned char* cursor = input.data();
  ECDSA_SIG* signature = d2i_ECDSA_SIG(nullptr, &cursor, static_cast<long>(input.size()));
  ERR_clear_error();
  if (signature == nullptr) return std::nullopt;
  unsigned char* written = nullptr;
  const int length = i2d_ECDSA_SIG(signature, &written);
  std::optional<SignatureValues> values;
  SignatureValues v;
  if (cursor == input.data() + input.size() && SameAsWritten(input, written, length) &&
      ToInteger128(ECDSA_SIG_get0_r(signature), v.r) &&
      ToInteger128(ECDSA_SIG_get0_s(signature), v.s)) {
    values = v;
  }
  OPENSSL_free(written);
  ECDSA_SIG_free(signature);
  return values;
}

// A parameter of the key as a BIGNUM equal to `hex`.
inline bool ParameterIs(const EVP_PKEY* key, const char* name, const char* hex) {
  BIGNUM* value = nullptr;
  BIGNUM* expected = nullptr;
  BN_hex2bn(&expected, hex);
  const bool same = EVP_PKEY_get_bn_param(key, name, &value) == 1 && BN_cmp(value, expected) == 0;
  BN_free(value);
  BN_free(expected);
  return same;
}

// Whether OpenSSL reads the key's curve as velmora's: a prime field and every
// value equal.
inline bool HasVelmoraCurve(const EVP_PKEY* key) {
  char fieldType[32] = {};
  unsigned char generator[80];
  std::size_t generatorLength = 0;
  std::uint8_t expected[33] = {0x04};
  const formats::Integer128 gx = formats::IntegerFromHex(VELMORA_CURVE_GX);
  const formats::Integer128 gy = formats::IntegerFromHex(VELMORA_CURVE_GY);
  std::memcpy(expected + 1, gx.data(), 16);
  std::memcpy(expected + 17, gy.data(), 16);
  return EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_EC_FIELD_TYPE, fieldType,
                                        sizeof fieldType, nullptr) == 1 &&
         std::strcmp(fieldType, SN_X9_62_prime_field) == 0 &&
         ParameterIs(key, OSSL_PKEY_PARAM_EC_P, VELMORA_CURVE_P) &&
         ParameterIs(key, OSSL_PKEY_PARAM_EC_A, VELMORA_CURVE_A) &&
         ParameterIs(key, OSSL_PKEY_PARAM_EC_B, VELMORA_CURVE_B) &&
         ParameterIs(key, OSSL_PKEY_PARAM_EC_ORDER, VELMORA_CURVE_N) &&
         ParameterIs(key, OSSL_PKEY_PARAM_EC_COFACTOR, "1") &&
         EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_EC_GENERATOR, generator,
                                         sizeof generator, &generatorLength) == 1 &&
         generatorLength == sizeof expected &&
         std::memcmp(generator, expected, sizeof expected) == 0;
}

// The public point of an EC key.
inline bool PublicPointOf(const EVP_PKEY* key, formats::PointBytes& point) {
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  const bool read = EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
                    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1 &&
                    ToInteger128(x, point.x) && ToInteger128(y, point.y);
  BN_free(x);
  BN_free(y);
  return read;
}

// With `exact` false, an input OpenSSL reads whole but writes back otherwise
// (a seed, a compressed base point, no cofactor: forms the standards allow)
// counts as accepted too.
inline std::optional<formats::PointBytes> OpenSslReadPublicKey(std::span<const std::uint8_t> input,
                                                               bool exact = true) {
  const unsigned char* cursor = input.data();
  EVP_PKEY* key = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(input.size()));
  ERR_clear_error();
  if (key == nullptr) return std::nullopt;
  unsigned char* written = nullptr;
  const int length = i2d_PUBKEY(key, &written);
  std::optional<formats::PointBytes> point;
  formats::PointBytes p;
  if (cursor == input.data() + input.size() && (!exact || SameAsWritten(input, written, length)) &&
      EVP_PKEY_is_a(key, "EC") && HasVelmoraCurve(key) && PublicPointOf(key, p)) {
    point = p;
  }
  ERR_clear_error();
  OPENSSL_free(written);
  EVP_PKEY_free(key);
  return point;
}

}  // namespace velmora::test
