// The nonce derivation against RFC 6979 written out with OpenSSL's HMAC and
// BIGNUM: section 3.2 with SHA-1, q = n, and section 3.6's additional data.

#include "lib/random/nonce_derivation.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/group/domain_parameters.h"
#include "lib/reference/curve.h"
#include "lib/reference/hmac_sha1.h"
#include "primitives/sha1_extensions.h"
#include "tests/bignum_reference.h"
#include "tests/workspace_scratch.h"

namespace velmora {
namespace {

using test::Bn;
using test::ToBn;
using Bytes = std::vector<std::uint8_t>;
using Digest = std::array<std::uint8_t, 20>;
using Extra = std::array<std::uint8_t, 16>;

Bytes OpenSslHmac(const Bytes& key, const Bytes& message) {
  Bytes out(20);
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
       out.data(), &length);
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes BigEndian16(const BIGNUM* x) {
  Bytes bytes(16);
  BN_bn2binpad(x, bytes.data(), 16);
  return bytes;
}

// RFC 6979 section 3.2, steps a to h, hlen = 160, qlen = rlen = 128.
U128 ReferenceNonce(const U128& d, const Digest& digest, const Extra& extra) {
  const Bn n = ToBn(kDomainParameters.n);
  const Bytes x = BigEndian16(ToBn(d).get());
  // bits2octets(h1): the leftmost qlen bits, reduced mod q.
  const Bn z1(BN_bin2bn(digest.data(), 16, nullptr));
  if (BN_cmp(z1.get(), n.get()) >= 0) BN_sub(z1.get(), z1.get(), n.get());
  const Bytes h1 = BigEndian16(z1.get());
  const Bytes k1(extra.begin(), extra.end());
  Bytes V(20, 0x01), K(20, 0x00);
  K = OpenSslHmac(K, Concat({V, {0x00}, x, h1, k1}));
  V = OpenSslHmac(K, V);
  K = OpenSslHmac(K, Concat({V, {0x01}, x, h1, k1}));
  V = OpenSslHmac(K, V);
  for (;;) {
    V = OpenSslHmac(K, V);
    const Bn k(BN_bin2bn(V.data(), 16, nullptr));
    if (!BN_is_zero(k.get()) && BN_cmp(k.get(), n.get()) < 0) return test::ToU128(k.get());
    K = OpenSslHmac(K, Concat({V, {0x00}}));
    V = OpenSslHmac(K, V);
  }
}

U128 Derive(const U128& d, const Digest& digest, const Extra& extra) {
  SelectOrderModulus();
  U128 k{};
  DeriveNonce(d, digest, extra, k);
  return k;
}

Digest Filled(std::uint8_t byte) {
  Digest digest;
  digest.fill(byte);
  return digest;
}

TEST(NonceDerivation, MatchesRfc6979WithOpenSslHmac) {
  const U128 nMinus1 = test::U128FromHex("ffffffffffffffff3c348eabddc0ec4c");
  struct Case {
    const char* name;
    U128 d;
    Digest digest;
    Extra extra;
  };
  // Digests whose leftmost 128 bits are n - 1, n (bits2octets gives 0) and all
  // ones (above n: bits2octets subtracts n).
  Digest nMinus1Digest{}, nDigest{};
  for (int i = 0; i < 16; ++i) {
    nMinus1Digest[i] = static_cast<std::uint8_t>(nMinus1.limb[3 - i / 4] >> (24 - 8 * (i % 4)));
  }
  nDigest = nMinus1Digest;
  nDigest[15] += 1;
  std::vector<Case> cases = {
      {"d = 1, zero digest, zero extra", {{1, 0, 0, 0}}, Filled(0x00), {}},
      {"d = n - 1, digest above n", nMinus1, Filled(0xff), Extra{1, 2, 3}},
      {"digest n - 1", {{5, 6, 7, 8}}, nMinus1Digest, Extra{0xa5}},
      {"digest n", {{5, 6, 7, 8}}, nDigest, Extra{0xa5}},
  };
  for (int i = 0; i < 16; ++i) {
    Case c{"random", test::RandomBelow(ToBn(kDomainParameters.n).get()), {}, {}};
    c.d.limb[0] |= 1;  // never 0
    for (auto& byte : c.digest) byte = static_cast<std::uint8_t>(test::Rng()());
    for (auto& byte : c.extra) byte = static_cast<std::uint8_t>(test::Rng()());
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    EXPECT_EQ(Derive(c.d, c.digest, c.extra), ReferenceNonce(c.d, c.digest, c.extra)) << c.name;
  }
}

TEST(NonceDerivation, EachInputChangesTheNonceAndScratchIsWiped) {
  const U128 d{{0x11111111, 0x22222222, 0x33333333, 0x44444444}};
  const Digest digest = Filled(0x42);
  const Extra extra{7};
  const U128 k = Derive(d, digest, extra);
  EXPECT_EQ(Derive(d, digest, extra), k) << "same inputs, same nonce";
  EXPECT_NE(Derive(d, digest, Extra{8}), k) << "the pool's bytes";
  EXPECT_NE(Derive(d, Filled(0x43), extra), k) << "the digest";
  EXPECT_NE(Derive(U128{{0x11111112, 0x22222222, 0x33333333, 0x44444444}}, digest, extra), k)
      << "the key";
  EXPECT_TRUE(test::ScratchIsClear());
}

TEST(HmacSha1, MatchesOpenSslForEveryLengthAndAliasing) {
  Bytes key(20), message(kHmacSha1MaxMessage);
  for (auto& byte : key) byte = static_cast<std::uint8_t>(test::Rng()());
  for (auto& byte : message) byte = static_cast<std::uint8_t>(test::Rng()());
  for (std::uint32_t length = 0; length <= kHmacSha1MaxMessage; ++length) {
    std::array<std::uint8_t, 20> out{};
    HmacSha1(std::span<const std::uint8_t, 20>(key.data(), 20), message.data(), length, out);
    const Bytes expected = OpenSslHmac(key, Bytes(message.begin(), message.begin() + length));
    EXPECT_EQ(Bytes(out.begin(), out.end()), expected) << "length " << length;
  }
  // Output over the key, and over the message, as the derivation uses it.
  Bytes k = key;
  HmacSha1(std::span<const std::uint8_t, 20>(k.data(), 20), message.data(), 21,
           std::span<std::uint8_t, 20>(k.data(), 20));
  EXPECT_EQ(k, OpenSslHmac(key, Bytes(message.begin(), message.begin() + 21)));
  Bytes m = message;
  HmacSha1(std::span<const std::uint8_t, 20>(key.data(), 20), m.data(), 20,
           std::span<std::uint8_t, 20>(m.data(), 20));
  EXPECT_EQ(Bytes(m.begin(), m.begin() + 20),
            OpenSslHmac(key, Bytes(message.begin(), message.begin() + 20)));
}

// The derivation starts from the all-zero key's states as constants.
TEST(HmacSha1, ZeroKeyStatesAreThoseOfTheZeroKey) {
  const std::array<std::uint8_t, 20> zero{};
  HmacSha1Key state;
  HmacSha1SetKey(zero, state);
  EXPECT_EQ(std::memcmp(&state, &kHmacSha1ZeroKey, sizeof state), 0);
}

// One key's padded-block states serve many messages, on both SHA-1
// compressions; the states must not change on the way, and the output may
// overwrite the message.
TEST(HmacSha1, OneKeyStateServesEveryMessage) {
  Bytes key(20), message(200);
  for (auto& byte : key) byte = static_cast<std::uint8_t>(test::Rng()());
  for (auto& byte : message) byte = static_cast<std::uint8_t>(test::Rng()());
  for (const bool portable : {true, false}) {
    Sha1ForcePortable(portable);
    HmacSha1Key state;
    HmacSha1SetKey(std::span<const std::uint8_t, 20>(key.data(), 20), state);
    for (std::uint32_t length = 0; length <= message.size(); ++length) {
      std::array<std::uint8_t, 20> out{};
      HmacSha1WithKey(state, message.data(), length, out);
      ASSERT_EQ(Bytes(out.begin(), out.end()),
                OpenSslHmac(key, Bytes(message.begin(), message.begin() + length)))
          << "length " << length << (portable ? ", portable SHA-1" : "");
    }
    Bytes m = message;
    HmacSha1WithKey(state, m.data(), 21, std::span<std::uint8_t, 20>(m.data(), 20));
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 20),
              OpenSslHmac(key, Bytes(message.begin(), message.begin() + 21)));
  }
  Sha1ForcePortable(false);
  EXPECT_TRUE(test::ScratchIsClear());
}

}  // namespace
}  // namespace velmora
