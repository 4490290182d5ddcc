#include "lib/random/nonce_derivation.h"

#include <cstring>

#include "lib/field/modular_arithmetic.h"
#include "lib/field/u128_constant_time.h"
#include "lib/random/hmac_sha1.h"
#include "primitives/declassify.h"
#include "primitives/secure_wipe.h"

namespace velmora {
namespace {

// 16 bytes, most significant first (int2octets with rlen = 128).
void ToBigEndian(const U128& x, std::uint8_t* bytes) {
  for (int i = 0; i < 16; ++i) {
    bytes[i] = static_cast<std::uint8_t>(x.limb[3 - i / 4] >> (24 - 8 * (i % 4)));
  }
}

void FromBigEndian(const std::uint8_t* bytes, U128& x) {
  for (int limb = 0; limb < 4; ++limb) {
    const std::uint8_t* word = bytes + 12 - 4 * limb;
    x.limb[limb] = std::uint32_t{word[0]} << 24 | std::uint32_t{word[1]} << 16 |
                   std::uint32_t{word[2]} << 8 | std::uint32_t{word[3]};
  }
}

}  // namespace

void DeriveNonce(const U128& d, std::span<const std::uint8_t, 20> digest,
                 std::span<const std::uint8_t, 16> extra, U128& k) {
  NonceScratch& s = nonceScratch;
  std::uint8_t* const material = s.seedMaterial;

  // material = V (filled per use) || separator || int2octets(d) || bits2octets(h1) || k'.
  ToBigEndian(d, material + 21);
  // bits2octets: the leftmost 128 bits of the digest, minus n if they reach it.
  FromBigEndian(digest.data(), k);
  ModReduceOnce(k);
  ToBigEndian(k, material + 37);
  std::memcpy(material + 53, extra.data(), 16);

  std::memset(s.value, 0x01, sizeof s.value);
  std::memset(s.key, 0x00, sizeof s.key);
  s.keyState = kHmacSha1ZeroKey;
  // Every K serves the HMACs up to the next K, so its padded blocks are
  // compressed once (HmacSha1SetKey) rather than in every HMAC.
  for (std::uint8_t separator = 0; separator < 2; ++separator) {
    std::memcpy(material, s.value, 20);
    material[20] = separator;
    HmacSha1WithKey(s.keyState, material, sizeof s.seedMaterial, s.key);
    HmacSha1SetKey(s.key, s.keyState);
    HmacSha1WithKey(s.keyState, s.value, 20, s.value);
  }

  for (;;) {
    // qlen = 128 <= hlen = 160: one V gives T, and k is its leftmost 128 bits.
    HmacSha1WithKey(s.keyState, s.value, 20, s.value);
    FromBigEndian(s.value, k);
    const std::uint32_t inRange = ~U128ZeroMask(k) & U128LessMask(k, activeModulus.modulus);
    if (Declassify(inRange) != 0) break;
    std::memcpy(material, s.value, 20);
    material[20] = 0x00;
    HmacSha1WithKey(s.keyState, material, 21, s.key);
    HmacSha1SetKey(s.key, s.keyState);
    HmacSha1WithKey(s.keyState, s.value, 20, s.value);
  }
  SecureWipe(s);
}

}  // namespace velmora
