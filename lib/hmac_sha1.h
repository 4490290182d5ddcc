#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// Longest message HmacSha1 takes: the nonce derivation's V || byte || three
// 16-byte fields.
inline constexpr std::uint32_t kHmacSha1MaxMessage = 69;

// HMAC-SHA1 (RFC 2104) with a 20-byte key, over one-shot SHA-1 of a fixed
// buffer: the padded key block and the message are laid side by side.
struct HmacSha1Scratch {
  std::uint8_t block[64 + kHmacSha1MaxMessage];
};

// The Workspace's HmacSha1Scratch.
extern HmacSha1Scratch& hmacSha1Scratch;

// out := HMAC-SHA1(key, message[0..length-1]), length <= kHmacSha1MaxMessage.
// out may be the key or overlap the message. Time depends on length only.
// Uses and wipes hmacSha1Scratch.
void HmacSha1(std::span<const std::uint8_t, 20> key, const std::uint8_t* message,
              std::uint32_t length, std::span<std::uint8_t, 20> out);

}  // namespace velmora
