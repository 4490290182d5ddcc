#pragma once

#include <cstdint>
#include <span>

#include "lib/random/hmac_sha1.h"

namespace velmora {

// Longest message HmacSha1 takes: the nonce derivation's V || byte || three
// 16-byte fields.
inline constexpr std::uint32_t kHmacSha1MaxMessage = 69;

// out := HMAC-SHA1(key, message[0..length-1]) (RFC 2104) with a 20-byte key,
// length <= kHmacSha1MaxMessage, in one call: HmacSha1SetKey, then
// HmacSha1WithKey. out may be the key or overlap the message. Time depends on
// length only. Uses and wipes hmacSha1Scratch and referenceScratch.hmacKey.
void HmacSha1(std::span<const std::uint8_t, 20> key, const std::uint8_t* message,
              std::uint32_t length, std::span<std::uint8_t, 20> out);

}  // namespace velmora
