#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// A key's inner and outer padded blocks, each compressed once: what every HMAC
// under that key starts from, so one key serves many messages at two SHA-1
// blocks less per message.
struct HmacSha1Key {
  std::uint32_t inner[5];  // SHA-1 chaining value after key ^ ipad
  std::uint32_t outer[5];  // after key ^ opad
};

// The states of the all-zero key, with which RFC 6979's generator starts:
// public constants, checked against HmacSha1SetKey by the tests.
inline constexpr HmacSha1Key kHmacSha1ZeroKey{
    .inner = {0xc9f7bd57u, 0x621bd73bu, 0xea0fead1u, 0x41a5a132u, 0x4e4f361du},
    .outer = {0x978a24a4u, 0x70daf4d3u, 0x13e1be88u, 0x387c2231u, 0x7456516du},
};

// Scratch of the HMAC routines: a padded key block and the inner digest.
struct HmacSha1Scratch {
  std::uint8_t block[64];
  std::uint8_t innerDigest[20];
};

// The Workspace's HmacSha1Scratch.
extern HmacSha1Scratch& hmacSha1Scratch;

// state := the padded-key states of the 20-byte key. Constant time. Uses and
// wipes hmacSha1Scratch.block.
void HmacSha1SetKey(std::span<const std::uint8_t, 20> key, HmacSha1Key& state);

// out := HMAC-SHA1 under the key of `state` of message[0..length-1]. out may
// overlap the message. Time depends on length only. Uses and wipes
// hmacSha1Scratch.innerDigest.
void HmacSha1WithKey(const HmacSha1Key& state, const std::uint8_t* message, std::uint32_t length,
                     std::span<std::uint8_t, 20> out);

}  // namespace velmora
