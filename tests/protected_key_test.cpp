// Passphrase-protected keys (tools/velmora/protection) against OpenSSL: OpenSSL
// opens what velmora protects and velmora opens what OpenSSL protects, to the
// same key; the file has the promised parameters; and a wrong passphrase, a
// changed salt, IV or ciphertext, a cut file, another scheme or another curve
// each end in their own outcome, never in a key.

#include "tools/velmora/protection/protected_key.h"

#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/velmora.h"
#include "tests/hex.h"
#include "tests/openssl_der_oracle.h"
#include "tools/velmora/formats/encrypted_private_key.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/formats/public_key_info.h"
#include "tools/velmora/protection/key_protection.h"

namespace velmora::protection {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr char kPassphrase[] = "correct horse battery staple";

std::span<const char> Passphrase(const char* text = kPassphrase) {
  return {text, std::strlen(text)};
}

// A key pair made by the library, as the formats hold it.
void MakeKey(formats::PrivateKeyBytes& key) {
  char publicText[VELMORA_PUBLIC_KEY_BUFFER];
  char privateText[VELMORA_PRIVATE_KEY_BUFFER];
  ASSERT_EQ(ECDSA_Keygen(publicText, privateText), 1);
  ASSERT_TRUE(formats::PrivateKeyFromText(privateText, key.d));
  ASSERT_TRUE(formats::PublicKeyFromText(publicText, key.q));
  key.hasPublicKey = true;
}

Bytes DerOfPem(const std::string& pem) {
  std::uint8_t der[2048];
  std::size_t size = 0;
  std::string_view label;
  std::string problem;
  constexpr std::string_view kLabels[] = {"ENCRYPTED PRIVATE KEY"};
  EXPECT_EQ(formats::PemDecode(pem, kLabels, der, size, label, problem), formats::Decoded::ok)
      << problem;
  return {der, der + size};
}

Opened Open(const Bytes& der, std::span<const char> passphrase, formats::PrivateKeyBytes& key,
            std::string& problem) {
  ProtectedKey encrypted;
  const Opened read = ReadProtectedKey(der, encrypted, problem);
  if (read != Opened::ok) return read;
  return DecryptProtectedKey(encrypted, passphrase, key, problem);
}

// OpenSSL's reading of a PEM key with a passphrase; null when it cannot.
EVP_PKEY* OpenSslRead(const std::string& pem, const char* passphrase) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<char*>(passphrase));
  BIO_free(bio);
  ERR_clear_error();
  return key;
}

std::string OpenSslWrite(EVP_PKEY* key, const char* passphrase) {
  BIO* bio = BIO_new(BIO_s_mem());
  EXPECT_EQ(PEM_write_bio_PKCS8PrivateKey(bio, key, EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                          const_cast<char*>(passphrase)),
            1);
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(length));
  BIO_free(bio);
  return pem;
}

TEST(ProtectedKey, OpenSslOpensWhatVelmoraProtects) {
  ASSERT_TRUE(KeyProtectionAvailable());
  formats::PrivateKeyBytes key;
  MakeKey(key);
  std::string pem;
  ASSERT_TRUE(ProtectPrivateKey(key, Passphrase(), pem));
  EXPECT_EQ(pem.rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----\n", 0), 0u) << pem;

  EVP_PKEY* opened = OpenSslRead(pem, kPassphrase);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(test::HasVelmoraCurve(opened));
  BIGNUM* d = nullptr;
  ASSERT_EQ(EVP_PKEY_get_bn_param(opened, OSSL_PKEY_PARAM_PRIV_KEY, &d), 1);
  formats::Integer128 secret;
  ASSERT_TRUE(test::ToInteger128(d, secret));
  BN_clear_free(d);
  EXPECT_EQ(secret, key.d);
  formats::PointBytes point;
  ASSERT_TRUE(test::PublicPointOf(opened, point));
  EXPECT_EQ(point.x, key.q.x);
  EXPECT_EQ(point.y, key.q.y);
  EVP_PKEY_free(opened);
  EXPECT_EQ(OpenSslRead(pem, "Correct horse battery staple"), nullptr);

  // The promised parameters: a 16-byte salt, 600,000 iterations; fresh each time.
  formats::Pbes2Parameters parameters;
  std::span<const std::uint8_t> encrypted;
  std::string problem;
  const Bytes der = DerOfPem(pem);
  ASSERT_EQ(formats::ReadEncryptedPrivateKeyInfo(der, parameters, encrypted, problem),
            formats::Decoded::ok);
  EXPECT_EQ(parameters.saltLength, 16u);
  EXPECT_EQ(parameters.iterations, 600'000u);
  std::string again;
  ASSERT_TRUE(ProtectPrivateKey(key, Passphrase(), again));
  formats::Pbes2Parameters second;
  const Bytes secondDer = DerOfPem(again);
  ASSERT_EQ(formats::ReadEncryptedPrivateKeyInfo(secondDer, second, encrypted, problem),
            formats::Decoded::ok);
  EXPECT_NE(test::HexOf(parameters.salt, 16), test::HexOf(second.salt, 16));
  EXPECT_NE(test::HexOf(parameters.iv, 16), test::HexOf(second.iv, 16));
}

TEST(ProtectedKey, VelmoraOpensWhatOpenSslProtects) {
  formats::PrivateKeyBytes key;
  MakeKey(key);
  std::string pem;
  ASSERT_TRUE(ProtectPrivateKey(key, Passphrase(), pem));
  EVP_PKEY* opened = OpenSslRead(pem, kPassphrase);
  ASSERT_NE(opened, nullptr);
  // Written again by OpenSSL with its own salt, IV and iteration count.
  const std::string theirs = OpenSslWrite(opened, "another passphrase");
  EVP_PKEY_free(opened);
  formats::PrivateKeyBytes read;
  std::string problem;
  ASSERT_EQ(Open(DerOfPem(theirs), Passphrase("another passphrase"), read, problem), Opened::ok)
      << problem;
  EXPECT_EQ(read.d, key.d);
  ASSERT_TRUE(read.hasPublicKey);
  EXPECT_EQ(read.q.x, key.q.x);
  EXPECT_EQ(read.q.y, key.q.y);
}

TEST(ProtectedKey, WhatGoesWrongIsToldApart) {
  formats::PrivateKeyBytes key;
  MakeKey(key);
  std::string pem;
  ASSERT_TRUE(ProtectPrivateKey(key, Passphrase(), pem));
  const Bytes der = DerOfPem(pem);
  formats::Pbes2Parameters parameters;
  std::span<const std::uint8_t> encrypted;
  std::string problem;
  ASSERT_EQ(formats::ReadEncryptedPrivateKeyInfo(der, parameters, encrypted, problem),
            formats::Decoded::ok);
  const std::size_t ciphertextAt = static_cast<std::size_t>(encrypted.data() - der.data());
  const std::string hex = test::HexOf(der);
  const auto offsetOf = [&](const std::uint8_t* bytes, std::size_t size) {
    return hex.find(test::HexOf(bytes, size)) / 2;
  };
  const std::size_t saltAt = offsetOf(parameters.salt, 16);
  const std::size_t ivAt = offsetOf(parameters.iv, 16);

  struct Case {
    const char* name;
    Bytes input;
    const char* passphrase;
    Opened outcome;
  };
  const auto changed = [&](std::size_t at) {
    Bytes bytes = der;
    bytes[at] ^= 0x01;
    return bytes;
  };
  std::vector<Case> cases = {
      {"as written", der, kPassphrase, Opened::ok},
      {"wrong passphrase", der, "correct horse battery stapler", Opened::wrongPassphrase},
      {"empty passphrase", der, "", Opened::wrongPassphrase},
      {"salt changed", changed(saltAt + 3), kPassphrase, Opened::wrongPassphrase},
      {"IV changed", changed(ivAt), kPassphrase, Opened::wrongPassphrase},
      {"first block changed", changed(ciphertextAt + 2), kPassphrase, Opened::wrongPassphrase},
      {"last block changed", changed(der.size() - 1), kPassphrase, Opened::wrongPassphrase},
      {"cut short", Bytes(der.begin(), der.end() - 16), kPassphrase, Opened::malformed},
      {"a byte more",
       [&] {
         Bytes bytes = der;
         bytes.push_back(0);
         return bytes;
       }(),
       kPassphrase, Opened::malformed},
  };
  for (const Case& c : cases) {
    formats::PrivateKeyBytes read;
    EXPECT_EQ(Open(c.input, Passphrase(c.passphrase), read, problem), c.outcome) << c.name;
    if (c.outcome == Opened::ok) {
      EXPECT_EQ(read.d, key.d);
    } else {
      EXPECT_EQ(test::HexOf(read.d.data(), 16), std::string(32, '0')) << c.name;
    }
  }
}

TEST(ProtectedKey, OtherSchemesAndCurvesAreNamed) {
  // A key on P-256, protected by OpenSSL as velmora protects its own.
  EVP_PKEY* p256 = EVP_EC_gen("prime256v1");
  const std::string pem = OpenSslWrite(p256, kPassphrase);
  EVP_PKEY_free(p256);
  formats::PrivateKeyBytes read;
  std::string problem;
  EXPECT_EQ(Open(DerOfPem(pem), Passphrase(), read, problem), Opened::foreign);
  EXPECT_NE(problem.find("prime256v1"), std::string::npos) << problem;

  // Our own file, with the PRF, the cipher or the iterations changed in place.
  formats::PrivateKeyBytes key;
  MakeKey(key);
  std::string ours;
  ASSERT_TRUE(ProtectPrivateKey(key, Passphrase(), ours));
  const std::string hex = test::HexOf(DerOfPem(ours));
  struct Case {
    const char* name;
    std::string from, to;
    const char* problem;
  };
  const Case kCases[] = {
      {"HMAC-SHA512", "2a864886f70d0209", "2a864886f70d020b",
       "its key is derived with hmacWithSHA512 (1.2.840.113549.2.11); velmora reads "
       "hmacWithSHA256"},
      {"AES-128", "60864801650304012a", "608648016503040102",
       "it is encrypted with aes-128-cbc (2.16.840.1.101.3.4.1.2); velmora reads aes-256-cbc"},
  };
  for (const Case& c : kCases) {
    std::string changed = hex;
    const std::size_t at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    changed.replace(at, c.from.size(), c.to);
    EXPECT_EQ(Open(test::BytesFromHex(changed), Passphrase(), read, problem), Opened::unsupported)
        << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
  }

  // More iterations than velmora runs: refused before any is run.
  const Bytes der = DerOfPem(ours);
  formats::Pbes2Parameters parameters;
  std::span<const std::uint8_t> encrypted;
  ASSERT_EQ(formats::ReadEncryptedPrivateKeyInfo(der, parameters, encrypted, problem),
            formats::Decoded::ok);
  parameters.iterations = formats::kMostIterations + 1;
  std::uint8_t buffer[1024];
  formats::DerWriter writer{buffer};
  formats::WriteEncryptedPrivateKeyInfo(writer, parameters, encrypted);
  const auto written = formats::DerWritten(writer);
  EXPECT_EQ(Open(Bytes(written.begin(), written.end()), Passphrase(), read, problem),
            Opened::unsupported);
  EXPECT_EQ(problem,
            "it asks for 10000001 iterations of PBKDF2, more than velmora runs (10000000)");
}

}  // namespace
}  // namespace velmora::protection
