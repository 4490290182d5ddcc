/*
 * Computes HMAC-SHA1 in two stages. HmacSha1SetKey compresses the ipad and opad key blocks once,
 * and HmacSha1WithKey continues both hashes from those states for each message, holding the inner
 * digest in hmacSha1Scratch.
 */
#include "lib/random/hmac_sha1.h"

#include <cstring>

#include "primitives/secure_wipe.h"
#include "primitives/sha1.h"

namespace velmora {

void HmacSha1SetKey(std::span<const std::uint8_t, 20> key, HmacSha1Key& state) {
  std::uint8_t* const block = hmacSha1Scratch.block;
  // The 20-byte key fills the start of the block; the other 44 bytes are the zero pad XOR ipad,
  // 0x36.
  std::memset(block, 0x36, 64);
  for (int i = 0; i < 20; ++i) block[i] ^= key[i];
  Sha1FirstBlock(block, state.inner);
  // key ^ opad = (key ^ ipad) ^ (ipad ^ opad), byte for byte.
  for (int i = 0; i < 64; ++i) block[i] ^= 0x36 ^ 0x5c;
  Sha1FirstBlock(block, state.outer);
  SecureWipe(hmacSha1Scratch.block);
}

void HmacSha1WithKey(const HmacSha1Key& state, const std::uint8_t* message, std::uint32_t length,
                     std::span<std::uint8_t, 20> out) {
  std::uint8_t* const inner = hmacSha1Scratch.innerDigest;
  // The inner digest goes to scratch rather than out, so the whole message is read before out is
  // written; this is what lets out overlap the message.
  Sha1DigestAfterBlock(state.inner, inner, length, message);
  Sha1DigestAfterBlock(state.outer, out.data(), 20, inner);
  SecureWipe(hmacSha1Scratch.innerDigest);
}

}  // namespace velmora
