/*
 * Protects a private key with a passphrase as a PEM "ENCRYPTED PRIVATE KEY" and opens such keys
 * again. ProtectPrivateKey writes the PrivateKeyInfo DER and pads it. It draws a fresh salt and
 * IV, derives an AES key with PBKDF2, encrypts in CBC mode and wraps the parameters and ciphertext
 * in EncryptedPrivateKeyInfo and PEM. Opening takes two steps. ReadProtectedKey parses and bounds
 * the structure without a passphrase. DecryptProtectedKey then derives the key and hands it to
 * DecryptWithKey, which decrypts, checks the padding and parses the plaintext. Each failure
 * returns an Opened value with its message in `problem`.
 */
#include "tools/velmora/protection/protected_key.h"

#include <cstring>

#include "primitives/secure_wipe.h"
#include "tools/velmora/formats/encrypted_private_key.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/protection/key_protection.h"

namespace velmora::protection {
namespace {

// Room for the PrivateKeyInfo of a key on this curve (212 bytes) with its
// padding; a larger ciphertext cannot hold one.
constexpr std::size_t kMostPlaintext = 512;

// Secrets on their way in or out of the cipher, wiped on every way out.
struct SecretBytes {
  // This holds the padded plaintext going out, or a copy of the ciphertext decrypted in place
  // coming back.
  std::uint8_t bytes[kMostPlaintext] = {};
  std::uint8_t key[kAesKeyLength] = {};
  SecretBytes() = default;
  // Copying is deleted so each secret lives in one object and is wiped once.
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() {
    SecureWipe(bytes);
    SecureWipe(key);
  }
};

constexpr const char* kNoKey = "its decryption gives no key: a wrong passphrase, or a damaged file";

// This sets `problem` and passes the outcome through, so a failure fits in one return.
Opened Failed(Opened outcome, std::string& problem, const std::string& why) {
  problem = why;
  return outcome;
}

}  // namespace

bool ProtectPrivateKey(const formats::PrivateKeyBytes& key, std::span<const char> passphrase,
                       std::string& pem) {
  if (!key.hasPublicKey) return false;
  SecretBytes secret;
  formats::DerWriter plain{secret.bytes};
  formats::WritePrivateKeyInfo(plain, key);
  // PKCS#7 padding: 1 to 16 bytes, each the count.
  const std::size_t padding = kAesBlock - plain.length % kAesBlock;
  if (plain.overflow || plain.length + padding > sizeof secret.bytes) return false;
  std::memset(secret.bytes + plain.length, static_cast<int>(padding), padding);
  const std::span<std::uint8_t> blocks(secret.bytes, plain.length + padding);

  formats::Pbes2Parameters parameters;
  parameters.saltLength = kSaltLength;
  parameters.iterations = kIterations;
  // The salt and IV are fresh on each call. Any failed step returns false, and the destructor of
  // `secret` wipes the plaintext and key.
  if (!FillRandom({parameters.salt, kSaltLength}) || !FillRandom(parameters.iv) ||
      !DerivePassphraseKey(passphrase, {parameters.salt, kSaltLength}, kIterations, secret.key) ||
      !EncryptBlocks(secret.key, parameters.iv, blocks)) {
    return false;
  }
  // The ciphertext is no longer secret, so the DER wrapping goes into a plain stack buffer;
  // overflowing it fails.
  std::uint8_t buffer[1024];
  formats::DerWriter writer{buffer};
  formats::WriteEncryptedPrivateKeyInfo(writer, parameters, blocks);
  if (writer.overflow) return false;
  pem = formats::PemEncode("ENCRYPTED PRIVATE KEY", formats::DerWritten(writer));
  return true;
}

Opened ReadProtectedKey(std::span<const std::uint8_t> der, ProtectedKey& key,
                        std::string& problem) {
  // Each decoding outcome maps onto the Opened value of the same name.
  switch (formats::ReadEncryptedPrivateKeyInfo(der, key.parameters, key.encrypted, problem)) {
    case formats::Decoded::ok:
      break;
    case formats::Decoded::malformed:
      return Opened::malformed;
    case formats::Decoded::foreign:
      return Opened::foreign;
    case formats::Decoded::unsupported:
      return Opened::unsupported;
  }
  // The bound must hold before DecryptWithKey copies the ciphertext into its 512-byte buffer.
  if (key.encrypted.size() > kMostPlaintext) {
    return Failed(Opened::malformed, problem,
                  "its encrypted key is " + std::to_string(key.encrypted.size()) +
                      " bytes long, more than a key on velmora's curve takes");
  }
  // This comes after parsing, so even a build without cryptography reports a malformed file as
  // malformed.
  if (!KeyProtectionAvailable()) {
    return Failed(Opened::unavailable, problem,
                  "it is protected by a passphrase, and this velmora was built without key "
                  "protection (OpenSSL's libcrypto)");
  }
  return Opened::ok;
}

Opened DecryptProtectedKey(const ProtectedKey& key, std::span<const char> passphrase,
                           formats::PrivateKeyBytes& privateKey, std::string& problem) {
  const formats::Pbes2Parameters& parameters = key.parameters;
  SecretBytes secret;
  // A failed derivation is reported as unavailable cryptography, never as a wrong passphrase.
  if (!DerivePassphraseKey(passphrase, {parameters.salt, parameters.saltLength},
                           parameters.iterations, secret.key)) {
    return Failed(Opened::unavailable, problem, "the platform's cryptography failed");
  }
  return DecryptWithKey(key, secret.key, privateKey, problem);
}

Opened DecryptWithKey(const ProtectedKey& key, std::span<const std::uint8_t, kAesKeyLength> aesKey,
                      formats::PrivateKeyBytes& privateKey, std::string& problem) {
  SecretBytes secret;
  // This relies on ReadProtectedKey having kept the ciphertext within kMostPlaintext bytes.
  std::memcpy(secret.bytes, key.encrypted.data(), key.encrypted.size());
  const std::span<std::uint8_t> blocks(secret.bytes, key.encrypted.size());
  // A ciphertext that is not whole blocks also fails here, and is reported the same way.
  if (!DecryptBlocks(aesKey, key.parameters.iv, blocks)) {
    return Failed(Opened::unavailable, problem, "the platform's cryptography failed");
  }
  // A wrong key gives random bytes: their padding, and then their DER, fail.
  const std::size_t padding = blocks.back();
  bool padded = padding >= 1 && padding <= kAesBlock;
  for (std::size_t i = 0; padded && i < padding; ++i) {
    padded = blocks[blocks.size() - 1 - i] == padding;
  }
  if (!padded) return Failed(Opened::wrongPassphrase, problem, kNoKey);
  std::string inner;
  // The padding is stripped before parsing. A malformed plaintext is taken as a wrong passphrase,
  // while foreign and unsupported keys keep the parser's own message.
  switch (formats::ReadPrivateKeyInfo(blocks.first(blocks.size() - padding), privateKey, inner)) {
    case formats::Decoded::ok:
      return Opened::ok;
    case formats::Decoded::malformed:
      return Failed(Opened::wrongPassphrase, problem, kNoKey);
    case formats::Decoded::foreign:
      return Failed(Opened::foreign, problem, inner);
    case formats::Decoded::unsupported:
      break;
  }
  return Failed(Opened::unsupported, problem, inner);
}

}  // namespace velmora::protection
