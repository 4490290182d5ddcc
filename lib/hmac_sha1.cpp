#include "lib/hmac_sha1.h"

#include <cstring>

#include "primitives/secure_wipe.h"
#include "primitives/sha1.h"

namespace velmora {

void HmacSha1(std::span<const std::uint8_t, 20> key, const std::uint8_t* message,
              std::uint32_t length, std::span<std::uint8_t, 20> out) {
  std::uint8_t* const block = hmacSha1Scratch.block;
  // Inner: SHA-1((key ^ ipad) || message). The message is copied before out is
  // written, and the key is read again for the outer block before out is written.
  for (int i = 0; i < 64; ++i) block[i] = static_cast<std::uint8_t>((i < 20 ? key[i] : 0) ^ 0x36);
  std::memcpy(block + 64, message, length);
  Sha1Digest(block + 64, 64 + length, block);
  // Outer: SHA-1((key ^ opad) || inner digest); the digest already sits at byte 64.
  for (int i = 0; i < 64; ++i) block[i] = static_cast<std::uint8_t>((i < 20 ? key[i] : 0) ^ 0x5c);
  Sha1Digest(out.data(), 64 + 20, block);
  SecureWipe(hmacSha1Scratch);
}

}  // namespace velmora
