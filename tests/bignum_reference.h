#pragma once

// OpenSSL BIGNUM as the reference for the 128-bit arithmetic, and the seeded
// generator of the randomised tests.

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "lib/field/u128.h"
#include "tests/bignum.h"
#include "tests/test_seed.h"

namespace velmora {

// Test-only: found by argument lookup from gtest's EXPECT_EQ and printers.
inline bool operator==(const U128& a, const U128& b) {
  return a.limb[0] == b.limb[0] && a.limb[1] == b.limb[1] && a.limb[2] == b.limb[2] &&
         a.limb[3] == b.limb[3];
}

}  // namespace velmora

namespace velmora::test {

// Limbs are least significant first, as BN_lebin2bn reads bytes on a
// little-endian host; build byte by byte so the host order does not matter.
template <std::size_t N>
inline Bn BnFromLimbs(const std::uint32_t (&limbs)[N]) {
  unsigned char bytes[4 * N];
  for (std::size_t i = 0; i < 4 * N; ++i)
    bytes[i] = static_cast<unsigned char>(limbs[i / 4] >> (8 * (i % 4)));
  return Bn(BN_lebin2bn(bytes, sizeof bytes, nullptr));
}

inline Bn ToBn(const U128& x) {
  return BnFromLimbs(x.limb);
}

inline Bn ToBn(const U256& x) {
  const std::uint32_t limbs[8] = {x.low.limb[0],  x.low.limb[1],  x.low.limb[2],  x.low.limb[3],
                                  x.high.limb[0], x.high.limb[1], x.high.limb[2], x.high.limb[3]};
  return BnFromLimbs(limbs);
}

// x must be below 2^128.
inline U128 ToU128(const BIGNUM* x) {
  unsigned char bytes[16];
  EXPECT_EQ(BN_bn2lebinpad(x, bytes, sizeof bytes), 16) << "value exceeds 128 bits";
  U128 r{};
  for (int i = 0; i < 16; ++i) r.limb[i / 4] |= std::uint32_t{bytes[i]} << (8 * (i % 4));
  return r;
}

inline U128 U128FromHex(const char* hex) {
  return ToU128(BnFromHex(hex).get());
}

inline std::string Hex(const U128& x) {
  char* text = BN_bn2hex(ToBn(x).get());
  std::string s(text);
  OPENSSL_free(text);
  return s;
}

// The generator of the randomised tests, from TestSeed.
inline std::mt19937_64& Rng() {
  static std::mt19937_64 rng(TestSeed());
  return rng;
}

// A 128-bit value whose limbs each are 0, 1, all ones, all ones but one bit,
// or random: carry and borrow chains get their extremes more often than
// uniform values would give them.
inline U128 RandomU128() {
  U128 x;
  for (std::uint32_t& limb : x.limb) {
    const std::uint64_t draw = Rng()();
    switch (draw % 8) {
      case 0:
        limb = 0;
        break;
      case 1:
        limb = 1;
        break;
      case 2:
        limb = 0xffffffff;
        break;
      case 3:
        limb = 0xffffffff ^ (1u << ((draw >> 8) % 32));
        break;
      default:
        limb = static_cast<std::uint32_t>(draw >> 32);
        break;
    }
  }
  return x;
}

// A value whose limbs are each drawn from those where carries and the
// moduli's complements meet: 0, 1, 22, 23, 24, 2^31 - 1, 2^31, 2^32 - 23,
// 2^32 - 2, 2^32 - 1 and the limbs of c = 2^128 - n.
inline U128 EdgeLimbs() {
  static constexpr std::uint32_t kLimbs[] = {0,          1,          22,         23,
                                             24,         0x7fffffff, 0x80000000, 0xffffffe9,
                                             0xfffffffe, 0xffffffff, 0x223f13b3, 0xc3cb7154};
  U128 x;
  for (std::uint32_t& limb : x.limb) limb = kLimbs[Rng()() % std::size(kLimbs)];
  return x;
}

// Uniform below `bound` (> 0).
inline U128 RandomBelow(const BIGNUM* bound) {
  U128 x;
  for (std::uint32_t& limb : x.limb) limb = static_cast<std::uint32_t>(Rng()());
  Bn r = NewBn();
  BN_mod(r.get(), ToBn(x).get(), bound, Ctx());
  return ToU128(r.get());
}

}  // namespace velmora::test

namespace velmora {

// gtest prints U128 values in hex.
inline void PrintTo(const U128& x, std::ostream* os) {
  *os << "0x" << test::Hex(x);
}

}  // namespace velmora
