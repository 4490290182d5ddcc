#pragma once

// Passphrase-protected private keys: PKCS#8's EncryptedPrivateKeyInfo with
// PBES2 (PBKDF2-HMAC-SHA256, AES-256-CBC), around a PrivateKeyInfo that gives
// the curve in full and holds the public key. OpenSSL reads and writes the same
// (openssl pkey, openssl pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256).

#include <cstdint>
#include <span>
#include <string>

#include "tools/velmora/formats/ec_private_key.h"
#include "tools/velmora/formats/encrypted_private_key.h"
#include "tools/velmora/protection/key_protection.h"

namespace velmora::protection {

// PBKDF2's iterations for a new file: the figure OWASP's password storage
// advice gives for PBKDF2-HMAC-SHA256 (2023), so that every guess at a
// passphrase costs an attacker with a stolen file 600,000 HMAC-SHA256 pairs,
// while opening the key once takes 0.15 s of processor time (x86-64 with the
// SHA extensions; openssl kdf measures the same).
constexpr std::uint32_t kIterations = 600'000;
constexpr std::size_t kSaltLength = 16;

enum class Opened {
  ok,
  wrongPassphrase,  // the decryption gave no key: a wrong passphrase (or a damaged ciphertext)
  malformed,        // not an EncryptedPrivateKeyInfo
  foreign,          // a key on another curve, or of another algorithm
  unsupported,      // another encryption scheme, key derivation or cipher
  unavailable,      // this build has no cryptography to open it with
};

// `key` (its public key known) as PEM "ENCRYPTED PRIVATE KEY" under
// `passphrase`, with a fresh salt and IV. False when the platform's
// cryptography failed or is missing.
bool ProtectPrivateKey(const formats::PrivateKeyBytes& key, std::span<const char> passphrase,
                       std::string& pem);

// A protected key as read, before its passphrase is known.
struct ProtectedKey {
  formats::Pbes2Parameters parameters;
  std::span<const std::uint8_t> encrypted;  // in the DER it was read from
};

// Reads the EncryptedPrivateKeyInfo `der`: ok, malformed or unsupported, with
// a reason in `problem`; unavailable when this build cannot decrypt it.
Opened ReadProtectedKey(std::span<const std::uint8_t> der, ProtectedKey& key, std::string& problem);

// Decrypts `key` with `passphrase` into `privateKey` (whose public key may be
// unknown, as the standard allows); anything but ok leaves a reason in
// `problem` (none for a wrong passphrase).
Opened DecryptProtectedKey(const ProtectedKey& key, std::span<const char> passphrase,
                           formats::PrivateKeyBytes& privateKey, std::string& problem);

// DecryptProtectedKey's work after PBKDF2: with the AES key already derived.
Opened DecryptWithKey(const ProtectedKey& key, std::span<const std::uint8_t, kAesKeyLength> aesKey,
                      formats::PrivateKeyBytes& privateKey, std::string& problem);

}  // namespace velmora::protection
