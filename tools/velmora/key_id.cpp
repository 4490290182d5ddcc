/*
 * Derives a key id by hashing a public key's text with SHA-1 and writing the leading digest bytes
 * as upper-case hex, and parses a typed id back in either case.
 */
#include "tools/velmora/key_id.h"

#include <cstdint>

#include "primitives/sha1.h"

namespace velmora::cli {

KeyId KeyIdOf(std::string_view publicKeyText) {
  std::uint8_t digest[20];
  velmora::Sha1Digest(digest, static_cast<std::uint32_t>(publicKeyText.size()),
                      publicKeyText.data());
  constexpr char kHex[] = "0123456789ABCDEF";
  KeyId id;
  // Each byte gives two digits, high nibble first, so 8 bytes fill the 16 digits; KeyId's zeroed
  // array supplies the NUL.
  for (std::size_t i = 0; i < kKeyIdDigits / 2; ++i) {
    id.digits[2 * i] = kHex[digest[i] >> 4];
    id.digits[2 * i + 1] = kHex[digest[i] & 15];
  }
  return id;
}

bool ParseKeyId(std::string_view text, KeyId& id) {
  if (text.size() != kKeyIdDigits) return false;
  for (std::size_t i = 0; i < kKeyIdDigits; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    id.digits[i] = c;
  }
  id.digits[kKeyIdDigits] = '\0';
  return true;
}

}  // namespace velmora::cli
