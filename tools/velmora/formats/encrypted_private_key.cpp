/*
 * Writes and reads the single PBES2 layout accepted for an encrypted private key: PBKDF2 with
 * HMAC-SHA256, then AES-256-CBC. The reader walks the nesting in order. ReadKeyDerivation and then
 * ReadCipher each take one AlgorithmIdentifier from the PBES2 parameters and fill Pbes2Parameters
 * as they go. Malformed structure is recorded through DerFail, which keeps the first problem
 * together with its offset. A well-formed but different choice returns unsupported through
 * Unsupported, which overwrites problem with a description naming the identifier.
 */
#include "tools/velmora/formats/encrypted_private_key.h"

#include <cstring>

#include "tools/velmora/formats/known_identifiers.h"

namespace velmora::formats {
namespace {

// These are the contents of the object identifiers; Is compares them byte for byte and the writer
// writes them as they are.
constexpr std::uint8_t kPbes2[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x05, 0x0d};
constexpr std::uint8_t kPbkdf2[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x05, 0x0c};
constexpr std::uint8_t kHmacWithSha256[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x09};
constexpr std::uint8_t kAes256Cbc[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x01, 0x2a};
// The AES-256 key size in bytes, and the only keyLength accepted.
constexpr std::size_t kKeyLength = 32;
constexpr std::size_t kBlock = 16;

// Equal only when both the lengths and the bytes match, so a longer identifier that begins with
// expected does not pass.
bool Is(std::span<const std::uint8_t> identifier, std::span<const std::uint8_t> expected) {
  return identifier.size() == expected.size() &&
         std::memcmp(identifier.data(), expected.data(), expected.size()) == 0;
}

Decoded Unsupported(std::string& problem, const std::string& what) {
  problem = what;
  return Decoded::unsupported;
}

// PBKDF2-params: salt, iterations, key length (optional), PRF (HMAC-SHA1 when left out).
Decoded ReadKeyDerivation(DerReader& reader, Pbes2Parameters& parameters) {
  std::string& problem = *reader.problem;
  DerReader algorithm, settings;
  std::span<const std::uint8_t> identifier, salt;
  if (!DerReadElement(reader, kDerSequence, algorithm) ||
      !DerReadObjectIdentifier(algorithm, identifier)) {
    return Decoded::malformed;
  }
  if (!Is(identifier, kPbkdf2)) {
    return Unsupported(problem,
                       "its key is derived by " + DescribedIdentifier(identifier) + ", not PBKDF2");
  }
  if (!DerReadElement(algorithm, kDerSequence, settings) ||
      !DerReadEnd(algorithm, "the key derivation") || !DerReadOctetString(settings, salt) ||
      !DerReadSmallInteger(settings, parameters.iterations)) {
    return Decoded::malformed;
  }
  // The salt is copied into the fixed 64-byte array, so lengths outside 1..kMostSaltLength are
  // refused before the memcpy.
  if (salt.empty() || salt.size() > kMostSaltLength) {
    DerFail(settings, "a salt of " + std::to_string(salt.size()) + " bytes");
    return Decoded::malformed;
  }
  std::memcpy(parameters.salt, salt.data(), salt.size());
  parameters.saltLength = salt.size();
  // Zero iterations is malformed. Too many is unsupported, because the file is well formed but too
  // costly to run.
  if (parameters.iterations == 0) {
    DerFail(settings, "no iterations");
    return Decoded::malformed;
  }
  if (parameters.iterations > kMostIterations) {
    return Unsupported(problem, "it asks for " + std::to_string(parameters.iterations) +
                                    " iterations of PBKDF2, more than velmora runs (" +
                                    std::to_string(kMostIterations) + ")");
  }
  // The optional keyLength, when present, must be 32.
  if (DerNextIs(settings, kDerInteger)) {
    std::uint32_t keyLength = 0;
    if (!DerReadSmallInteger(settings, keyLength)) return Decoded::malformed;
    if (keyLength != kKeyLength) {
      DerFail(settings, "a key length of " + std::to_string(keyLength) + " bytes for AES-256");
      return Decoded::malformed;
    }
  }
  // Without a PRF SEQUENCE the default HMAC-SHA1 applies, which is not read here, so a missing PRF
  // is unsupported rather than malformed.
  if (!DerNextIs(settings, kDerSequence)) {
    return Unsupported(problem,
                       "its key is derived with HMAC-SHA1; velmora reads HMAC-SHA256 (openssl "
                       "pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 writes it so)");
  }
  DerReader prf;
  if (!DerReadElement(settings, kDerSequence, prf) || !DerReadObjectIdentifier(prf, identifier)) {
    return Decoded::malformed;
  }
  if (!Is(identifier, kHmacWithSha256)) {
    return Unsupported(problem, "its key is derived with " + DescribedIdentifier(identifier) +
                                    "; velmora reads hmacWithSHA256");
  }
  // The PRF's NULL parameters may be present or left out; both forms are accepted.
  if (DerNextIs(prf, kDerNull) && !DerReadNull(prf)) return Decoded::malformed;
  if (!DerReadEnd(prf, "the PRF") || !DerReadEnd(settings, "the PBKDF2 parameters")) {
    return Decoded::malformed;
  }
  return Decoded::ok;
}

// Reads the encryption scheme's AlgorithmIdentifier, whose parameters are the IV as an OCTET
// STRING.
Decoded ReadCipher(DerReader& reader, Pbes2Parameters& parameters) {
  DerReader algorithm;
  std::span<const std::uint8_t> identifier, iv;
  if (!DerReadElement(reader, kDerSequence, algorithm) ||
      !DerReadObjectIdentifier(algorithm, identifier)) {
    return Decoded::malformed;
  }
  if (!Is(identifier, kAes256Cbc)) {
    return Unsupported(*reader.problem, "it is encrypted with " + DescribedIdentifier(identifier) +
                                            "; velmora reads aes-256-cbc");
  }
  if (!DerReadOctetString(algorithm, iv)) return Decoded::malformed;
  // The IV must be exactly 16 bytes, the size of parameters.iv.
  if (iv.size() != sizeof parameters.iv) {
    DerFail(algorithm, "an IV of " + std::to_string(iv.size()) + " bytes for AES");
    return Decoded::malformed;
  }
  std::memcpy(parameters.iv, iv.data(), iv.size());
  return DerReadEnd(algorithm, "the cipher") ? Decoded::ok : Decoded::malformed;
}

}  // namespace

void WriteEncryptedPrivateKeyInfo(DerWriter& writer, const Pbes2Parameters& parameters,
                                  std::span<const std::uint8_t> encrypted) {
  // Mirrors what the reader accepts: there is no keyLength field, and the PRF always carries NULL
  // parameters. Elements are closed innermost first, since each DerClose writes a length in front
  // of contents already written.
  const std::size_t info = DerOpen(writer, kDerSequence);
  const std::size_t scheme = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerObjectIdentifier, kPbes2);
  const std::size_t pbes2 = DerOpen(writer, kDerSequence);
  const std::size_t derivation = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerObjectIdentifier, kPbkdf2);
  const std::size_t settings = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerOctetString, {parameters.salt, parameters.saltLength});
  DerWriteSmallInteger(writer, parameters.iterations);
  const std::size_t prf = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerObjectIdentifier, kHmacWithSha256);
  DerWriteElement(writer, kDerNull, {});
  DerClose(writer, prf);
  DerClose(writer, settings);
  DerClose(writer, derivation);
  const std::size_t cipher = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerObjectIdentifier, kAes256Cbc);
  DerWriteElement(writer, kDerOctetString, parameters.iv);
  DerClose(writer, cipher);
  DerClose(writer, pbes2);
  DerClose(writer, scheme);
  // The ciphertext follows the scheme SEQUENCE inside info and is written as it is.
  DerWriteElement(writer, kDerOctetString, encrypted);
  DerClose(writer, info);
}

Decoded ReadEncryptedPrivateKeyInfo(std::span<const std::uint8_t> der, Pbes2Parameters& parameters,
                                    std::span<const std::uint8_t>& encrypted,
                                    std::string& problem) {
  DerReader input = DerReadAll(der, problem);
  DerReader info, scheme, pbes2;
  std::span<const std::uint8_t> identifier;
  if (!DerReadElement(input, kDerSequence, info) || !DerReadElement(info, kDerSequence, scheme) ||
      !DerReadObjectIdentifier(scheme, identifier)) {
    return Decoded::malformed;
  }
  if (!Is(identifier, kPbes2)) {
    return Unsupported(problem, "it is encrypted with " + DescribedIdentifier(identifier) +
                                    ", not PBES2 (openssl pkcs8 -topk8 -v2 aes-256-cbc -v2prf "
                                    "hmacWithSHA256 converts it)");
  }
  if (!DerReadElement(scheme, kDerSequence, pbes2)) return Decoded::malformed;
  // On a failure, parameters may already be partly filled; every field is set only when the result
  // is ok.
  Decoded decoded = ReadKeyDerivation(pbes2, parameters);
  if (decoded != Decoded::ok) return decoded;
  decoded = ReadCipher(pbes2, parameters);
  if (decoded != Decoded::ok) return decoded;
  // encrypted points into der, so der must stay alive for as long as encrypted is used.
  if (!DerReadEnd(pbes2, "the PBES2 parameters") || !DerReadEnd(scheme, "the scheme") ||
      !DerReadOctetString(info, encrypted)) {
    return Decoded::malformed;
  }
  // The ciphertext must be a positive whole number of 16-byte blocks: 48 bytes pass, while 50 or 0
  // fail.
  if (encrypted.empty() || encrypted.size() % kBlock != 0) {
    DerFail(info, "encrypted data of " + std::to_string(encrypted.size()) +
                      " bytes, not whole AES blocks");
    return Decoded::malformed;
  }
  if (!DerReadEnd(info, "the EncryptedPrivateKeyInfo") ||
      !DerReadEnd(input, "the EncryptedPrivateKeyInfo")) {
    return Decoded::malformed;
  }
  return Decoded::ok;
}

}  // namespace velmora::formats
