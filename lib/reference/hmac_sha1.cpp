/*
 * Computes a one-shot HMAC-SHA1 by expanding the key into referenceScratch.hmacKey, running the
 * message through that state, then wiping it.
 */
#include "lib/reference/hmac_sha1.h"

#include "lib/contract.h"
#include "lib/reference/reference_scratch.h"
#include "primitives/secure_wipe.h"

namespace velmora {

void HmacSha1(std::span<const std::uint8_t, 20> key, const std::uint8_t* message,
              std::uint32_t length, std::span<std::uint8_t, 20> out) {
  VELMORA_EXPECTS(length <= kHmacSha1MaxMessage);
  HmacSha1Key& state = referenceScratch.hmacKey;
  HmacSha1SetKey(key, state);
  HmacSha1WithKey(state, message, length, out);
  // Wiping keeps the scratch all zero between calls.
  SecureWipe(state);
}

}  // namespace velmora
