// Proves the committed curve constants with the library's own arithmetic: a
// Miller-Rabin test written here on top of ModMul, the curve equation, the
// order of G and Hasse's bound (which, with n prime and n*G = O, leaves n as
// the only possible number of points), and re-derives b and x(G) from their
// public seed with our SHA-1.

#include "lib/group/domain_parameters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/field/modular_arithmetic.h"
#include "lib/reference/curve.h"
#include "lib/reference/modular_arithmetic.h"
#include "lib/reference/scalar_multiply_var.h"
#include "lib/velmora.h"
#include "primitives/sha1.h"
#include "tests/bignum_reference.h"

namespace velmora {
namespace {

const DomainParameters& kCurve = kDomainParameters;
constexpr U128 kOne{{1, 0, 0, 0}};

U128 Power(const U128& base, const U128& exponent) {
  U128 result = kOne;
  for (int bit = 127; bit >= 0; --bit) {
    ModMul(result, result, result);
    if ((exponent.limb[bit / 32] >> (bit % 32)) & 1) ModMul(result, base, result);
  }
  return result;
}

// Miller-Rabin with the fixed bases 2..37 and 32 random ones; m must be odd
// with its upper 64 bits all ones, as the modular routines require.
bool IsProbablePrime(const U128& m) {
  SelectModulus(m);
  U128 minus_one = m;
  minus_one.limb[0] -= 1;  // m is odd: no borrow
  U128 d = minus_one;
  int s = 0;
  while ((d.limb[0] & 1) == 0) {
    U128ShiftRight(d);
    ++s;
  }
  std::vector<U128> bases;
  for (std::uint32_t b : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37})
    bases.push_back({{b, 0, 0, 0}});
  const test::Bn range = test::ToBn(m);
  BN_sub_word(range.get(), 3);
  for (int i = 0; i < 32; ++i) {
    U128 b = test::RandomBelow(range.get());  // 2 .. m - 2
    ModAddWord(b, 2, b);
    bases.push_back(b);
  }
  for (const U128& base : bases) {
    U128 x = Power(base, d);
    if (x == kOne || x == minus_one) continue;
    bool witness = true;
    for (int r = 1; r < s && witness; ++r) {
      ModMul(x, x, x);
      if (x == minus_one) witness = false;
    }
    if (witness) return false;
  }
  return true;
}

TEST(DomainParameters, ModuliArePrimesWithUpper64BitsSet) {
  for (const U128& m : {kCurve.p, kCurve.n}) {
    SCOPED_TRACE(test::Hex(m));
    EXPECT_EQ(m.limb[3] & m.limb[2], 0xffffffffu);
    EXPECT_TRUE(IsProbablePrime(m));
  }
  // The test itself must tell a composite of the same shape: 2^128 - 2^64 + 43
  // has no factor below 10^5.
  EXPECT_FALSE(IsProbablePrime({{43, 0, 0xffffffff, 0xffffffff}}));
  EXPECT_GT(U128CompareVar(kCurve.n, kCurve.p), 0);  // n > p: not anomalous, p < 2n
}

TEST(DomainParameters, CurveIsNonSingularWithGOfOrderN) {
  SelectFieldModulus();
  const U128& p = kCurve.p;
  for (const U128* value : {&kCurve.a, &kCurve.b, &kCurve.G.x, &kCurve.G.y}) {
    EXPECT_LT(U128CompareVar(*value, p), 0) << "reduced";
  }
  U128 t;
  ModAddWord(kCurve.a, 3, t);
  EXPECT_TRUE(U128IsZero(t)) << "a = -3";

  // 4a^3 + 27b^2 != 0.
  U128 a3, b2, sum{};
  ModMul(kCurve.a, kCurve.a, a3);
  ModMul(a3, kCurve.a, a3);
  ModMul(kCurve.b, kCurve.b, b2);
  for (int i = 0; i < 4; ++i) ModAdd(sum, a3, sum);
  for (int i = 0; i < 27; ++i) ModAdd(sum, b2, sum);
  EXPECT_FALSE(U128IsZero(sum));

  // y^2 = x^3 + a*x + b for G.
  U128 lhs, rhs;
  ModMul(kCurve.G.y, kCurve.G.y, lhs);
  ModMul(kCurve.G.x, kCurve.G.x, rhs);
  ModAdd(rhs, kCurve.a, rhs);
  ModMul(rhs, kCurve.G.x, rhs);
  ModAdd(rhs, kCurve.b, rhs);
  EXPECT_EQ(lhs, rhs);
  EXPECT_EQ(kCurve.G.flag, 1u);

  // n*G = O and (n - 1)*G = -G.
  CurvePoint point;
  ScalarMultiplyVar(kCurve.n, kCurve.G, point);
  EXPECT_EQ(point.flag, 0u);
  U128 n_minus_one = kCurve.n;
  n_minus_one.limb[0] -= 1;
  ScalarMultiplyVar(n_minus_one, kCurve.G, point);
  U128 minus_y;
  ModSub(p, kCurve.G.y, minus_y);
  EXPECT_EQ(point.flag, 1u);
  EXPECT_EQ(point.x, kCurve.G.x);
  EXPECT_EQ(point.y, minus_y);

  // Hasse: |n - (p + 1)| <= 2*sqrt(p), as (n - p - 1)^2 <= 4p; n > p here.
  U128 trace;
  ModSub(kCurve.n, p, trace);  // n >= p: a plain subtraction
  ModSub(trace, kOne, trace);  // trace >= 1
  U256 trace_squared, four_p{};
  U128Multiply(trace, trace, trace_squared);
  U128Multiply(p, {{4, 0, 0, 0}}, four_p);
  const int order = U128CompareVar(trace_squared.high, four_p.high);
  EXPECT_TRUE(order < 0 || (order == 0 && U128CompareVar(trace_squared.low, four_p.low) <= 0));
}

TEST(DomainParameters, EmbeddingDegreeAbove100) {
  // p^k mod n for k = 1..100 is never 1.
  SelectOrderModulus();
  U128 power = kCurve.p;
  ModReduceOnce(power);
  const U128 base = power;
  for (int k = 1; k <= 100; ++k) {
    ASSERT_FALSE(U128IsOne(power)) << "k = " << k;
    ModMul(power, base, power);
  }
}

TEST(DomainParameters, BAndGxComeFromTheSeed) {
  // SHA-1 of the seed text and the winning counter, read as a big-endian
  // number mod p, is exactly DigestToScalar with p active; y(G) is the even root.
  SelectFieldModulus();
  struct Derived {
    std::string text;
    const U128& value;
  };
  const Derived derived[] = {{"velmora-ec128-v1/b/373", kCurve.b},
                             {"velmora-ec128-v1/x/0", kCurve.G.x}};
  for (const Derived& d : derived) {
    std::uint8_t digest[20];
    Sha1Digest(digest, static_cast<std::uint32_t>(d.text.size()), d.text.data());
    U128 value;
    DigestToScalar(digest, value);
    EXPECT_EQ(value, d.value) << d.text;
  }
  EXPECT_EQ(kCurve.G.y.limb[0] & 1, 0u);
}

// The hex texts lib/velmora.h publishes for hosts are the record the library computes with.
TEST(DomainParameters, PublishedHexTextsMatchTheRecord) {
  struct Published {
    const char* name;
    const char* hex;
    const U128& value;
  };
  const Published published[] = {
      {"p", VELMORA_CURVE_P, kCurve.p},     {"a", VELMORA_CURVE_A, kCurve.a},
      {"b", VELMORA_CURVE_B, kCurve.b},     {"n", VELMORA_CURVE_N, kCurve.n},
      {"gx", VELMORA_CURVE_GX, kCurve.G.x}, {"gy", VELMORA_CURVE_GY, kCurve.G.y},
  };
  for (const Published& p : published) {
    EXPECT_EQ(std::string(p.hex).size(), 32u) << p.name;
    EXPECT_EQ(std::string(p.hex).find_first_not_of("0123456789abcdef"), std::string::npos)
        << p.name;
    EXPECT_EQ(test::U128FromHex(p.hex), p.value) << p.name;
  }
}

}  // namespace
}  // namespace velmora
