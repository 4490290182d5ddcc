#pragma once

// PKCS#8's EncryptedPrivateKeyInfo (RFC 5208) with PBES2 (RFC 8018): PBKDF2 with
// HMAC-SHA256, then AES-256-CBC. PEM label "ENCRYPTED PRIVATE KEY". This is the
// one scheme velmora writes and reads, and what "openssl pkcs8 -topk8 -v2
// aes-256-cbc -v2prf hmacWithSHA256" writes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tools/velmora/formats/decoded.h"
#include "tools/velmora/formats/der.h"

namespace velmora::formats {

// Salts are read up to this length; velmora writes 16 bytes, OpenSSL 3.0 8.
constexpr std::size_t kMostSaltLength = 64;
// More iterations than this are refused: a file could otherwise hold the
// program for hours. velmora writes 600,000; OpenSSL's default is 2,048.
constexpr std::uint32_t kMostIterations = 10'000'000;

struct Pbes2Parameters {
  std::uint8_t salt[kMostSaltLength] = {};
  std::size_t saltLength = 0;
  std::uint32_t iterations = 0;
  std::uint8_t iv[16] = {};
};

void WriteEncryptedPrivateKeyInfo(DerWriter& writer, const Pbes2Parameters& parameters,
                                  std::span<const std::uint8_t> encrypted);

// All of `der` must be one EncryptedPrivateKeyInfo of this scheme; `encrypted`
// then points into it, whole AES blocks. Another scheme, key derivation or
// cipher is unsupported, naming it.
Decoded ReadEncryptedPrivateKeyInfo(std::span<const std::uint8_t> der, Pbes2Parameters& parameters,
                                    std::span<const std::uint8_t>& encrypted, std::string& problem);

}  // namespace velmora::formats
