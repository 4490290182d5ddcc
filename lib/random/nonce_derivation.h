#pragma once

#include <cstdint>
#include <span>

#include "lib/field/u128.h"
#include "lib/random/hmac_sha1.h"

namespace velmora {

// State of the HMAC-SHA1 DRBG of RFC 6979 while it derives one nonce.
struct NonceScratch {
  std::uint8_t key[20];    // K
  HmacSha1Key keyState;    // K's padded blocks, compressed once per K
  std::uint8_t value[20];  // V
  // V || separator || int2octets(d) || bits2octets(digest) || extra: the input of
  // the two reseeding HMACs.
  std::uint8_t seedMaterial[69];
};

// The Workspace's NonceScratch.
extern NonceScratch& nonceScratch;

// k := the nonce of RFC 6979 section 3.2 for private key d and message digest,
// with HMAC-SHA1 as the DRBG, q = n (qlen = 128) and `extra` as the additional
// data k' of section 3.6: candidates in order, the first in 1..n-1. d must be
// in 1..n-1 and n the active modulus. Constant time in d, extra and k (a
// rejected candidate, with probability (2^128 - n)/2^128, about 2^-64.4, costs
// one more round). Uses and wipes nonceScratch and hmacSha1Scratch.
void DeriveNonce(const U128& d, std::span<const std::uint8_t, 20> digest,
                 std::span<const std::uint8_t, 16> extra, U128& k);

}  // namespace velmora
