// The multiplications of key generation, signing and verification against the
// plain ones kept as references: FixedBaseMultiply and the table of multiples
// of G against ScalarMultiplyVar, the complete addition and JointMultiplyVar against
// ScalarMultiplyVar and PointAddVar, ModInverse against BIGNUM's inverse;
// and ECDSA_Verify where the joint sum doubles or vanishes. The fast
// multiplications run on the kernel the processor is given and once more on
// the build's own (BMI2 hidden by CpuFeaturesHide), which differ where it has MULX.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/field/kernel_choice.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/group/base_point_table.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "lib/multiply/width_five_naf_var.h"
#include "lib/reference/curve.h"
#include "lib/reference/joint_multiply_var.h"
#include "lib/reference/modular_arithmetic.h"
#include "lib/reference/projective_point.h"
#include "lib/reference/scalar_multiply_var.h"
#include "lib/velmora.h"
#include "primitives/sha1.h"
#include "tests/bignum_reference.h"
#include "tests/export_cases.h"
#include "tests/workspace_scratch.h"

namespace velmora {
namespace {

using test::Bn;
using test::Ctx;
using test::Hex;
using test::ToBn;
using test::ToU128;

U128 OrderPlus(long delta) {
  const Bn r = ToBn(kDomainParameters.n);
  if (delta < 0) BN_sub_word(r.get(), static_cast<BN_ULONG>(-delta));
  if (delta > 0) BN_add_word(r.get(), static_cast<BN_ULONG>(delta));
  return ToU128(r.get());
}

U128 RandomScalar() {
  return test::RandomBelow(ToBn(kDomainParameters.n).get());
}

::testing::AssertionResult SamePoint(const CurvePoint& got, const CurvePoint& expected) {
  if (got.flag == 0 && expected.flag == 0) return ::testing::AssertionSuccess();
  if (got.flag != 0 && expected.flag != 0 && got.x == expected.x && got.y == expected.y) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got flag " << got.flag << " (" << Hex(got.x) << ", "
                                       << Hex(got.y) << "), expected flag " << expected.flag << " ("
                                       << Hex(expected.x) << ", " << Hex(expected.y) << ")";
}

// Cases named Chosen run the kernel WithChosenKernel picks; Baseline ones the
// build's kernel, whatever the processor has.
class EveryKernel : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { CpuFeaturesHide(GetParam() ? std::uint32_t{kCpuBmi2} : 0u); }
  void TearDown() override { CpuFeaturesHide(0); }
};
class FixedBaseMultiplyTest : public EveryKernel {};
class JointMultiplyTest : public EveryKernel {};
class EcdsaVerifyTest : public EveryKernel {};

std::string KernelName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Baseline" : "Chosen";
}
INSTANTIATE_TEST_SUITE_P(, FixedBaseMultiplyTest, ::testing::Bool(), KernelName);
INSTANTIATE_TEST_SUITE_P(, JointMultiplyTest, ::testing::Bool(), KernelName);
INSTANTIATE_TEST_SUITE_P(, EcdsaVerifyTest, ::testing::Bool(), KernelName);

CurvePoint Reference(const U128& k) {
  SelectFieldModulus();
  CurvePoint out{};
  ScalarMultiplyVar(k, kDomainParameters.G, out);
  return out;
}

TEST(BasePointTable, EveryEntryIsItsMultipleOfG) {
  SelectFieldModulus();
  for (int w = 0; w < kBasePointWindows; ++w) {
    for (int j = 1; j <= kBasePointEntries; ++j) {
      // j * 32^w as a 128-bit scalar (window 25 reaches 2^125 * 16 = 2^129: mod n).
      const Bn k = test::BnFromWord(static_cast<std::uint64_t>(j));
      BN_lshift(k.get(), k.get(), kBasePointWindowBits * w);
      BN_mod(k.get(), k.get(), ToBn(kDomainParameters.n).get(), Ctx());
      const CurvePoint expected = Reference(ToU128(k.get()));
      const BasePointEntry& entry = BasePointMultipleVar(w, j);
      ASSERT_TRUE(SamePoint({1, entry.x, entry.y}, expected)) << "window " << w << ", j " << j;
      U128 x{}, y{};
      BasePointTableSelect(w, static_cast<std::uint32_t>(j), x, y);
      ASSERT_TRUE(x == entry.x && y == entry.y) << "window " << w << ", j " << j;
    }
    U128 x{{1, 1, 1, 1}}, y{{1, 1, 1, 1}};
    BasePointTableSelect(w, 0, x, y);
    EXPECT_TRUE(U128IsZero(x) && U128IsZero(y)) << "magnitude 0 selects nothing";
  }
}

TEST_P(FixedBaseMultiplyTest, MatchesScalarMultiply) {
  // Digits at their extremes: all 16 (no carries), all -15 (every window 17,
  // carrying), all 0 with carries (windows of 31), single set bits at window edges.
  U128 sixteens{}, seventeens{}, thirtyOnes{};
  for (int w = 0; w < kBasePointWindows; ++w) {
    const int bit = w * kBasePointWindowBits;
    if (bit + 4 < 128) sixteens.limb[(bit + 4) / 32] |= 1u << ((bit + 4) % 32);
    for (int b : {0, 4}) {
      if (bit + b < 128) seventeens.limb[(bit + b) / 32] |= 1u << ((bit + b) % 32);
    }
    for (int b = 0; b < 5 && bit + b < 128; ++b) {
      thirtyOnes.limb[(bit + b) / 32] |= 1u << ((bit + b) % 32);
    }
  }
  std::vector<U128> scalars = {{},
                               {{1, 0, 0, 0}},
                               {{2, 0, 0, 0}},
                               {{16, 0, 0, 0}},
                               {{17, 0, 0, 0}},
                               {{31, 0, 0, 0}},
                               {{32, 0, 0, 0}},
                               {{0, 0, 0, 0x80000000}},
                               {{0, 0, 0, 0x20000000}},
                               {{~0u, ~0u, ~0u, ~0u}},
                               sixteens,
                               seventeens,
                               thirtyOnes,
                               OrderPlus(-1),
                               OrderPlus(-16),
                               OrderPlus(0),
                               OrderPlus(1)};
  for (int i = 0; i < 64; ++i) scalars.push_back(RandomScalar());
  for (int i = 0; i < 16; ++i) scalars.push_back(test::RandomU128());
  for (const U128& k : scalars) {
    const CurvePoint expected = Reference(k);
    SelectFieldModulus();
    CurvePoint out{7, {{1, 2, 3, 4}}, {{5, 6, 7, 8}}};
    FixedBaseMultiply(k, out);
    ASSERT_TRUE(SamePoint(out, expected)) << "k = " << Hex(k);
    if (out.flag == 0) {
      EXPECT_TRUE(U128IsZero(out.x) && U128IsZero(out.y));
    }
    ASSERT_TRUE(test::ScratchIsClear());
    // Signing's form: the same x, and k^-1 mod n (by Euclid here) from the
    // inversion run beside the point's.
    if (U128CompareVar(k, kDomainParameters.n) >= 0) continue;
    U128 inverse = k;
    CurvePoint R{7, {{9, 9, 9, 9}}, {}};
    SelectFieldModulus();
    FixedBaseMultiplyX(inverse, R);
    EXPECT_EQ(R.flag != 0, out.flag != 0) << "k = " << Hex(k);
    EXPECT_EQ(Hex(R.x), Hex(out.x)) << "k = " << Hex(k);
    SelectOrderModulus();
    U128 expectedInverse = k;
    ModInverseVar(expectedInverse);
    EXPECT_EQ(Hex(inverse), Hex(expectedInverse)) << "k = " << Hex(k);
  }
}

TEST(ProjectiveAddAffine, CompleteForEveryPairOfPoints) {
  const U128 k = RandomScalar();
  const Bn negated = ToBn(kDomainParameters.n);
  BN_sub(negated.get(), negated.get(), ToBn(k).get());
  struct Case {
    const char* name;
    U128 a, b;  // A = a*G, projective with a random Z; B = b*G
  };
  std::vector<Case> cases = {
      {"A = B: a doubling", k, k},
      {"A = -B: infinity", ToU128(negated.get()), k},
      {"A at infinity", {}, k},
      {"A = G, B = -G", OrderPlus(-1), {{1, 0, 0, 0}}},
  };
  for (int i = 0; i < 16; ++i) cases.push_back({"random", RandomScalar(), RandomScalar()});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": a = " + Hex(c.a) + ", b = " + Hex(c.b));
    const CurvePoint a = Reference(c.a), b = Reference(c.b);
    CurvePoint expected = b;
    PointAddVar(a, expected);
    SelectFieldModulus();
    ProjectivePoint A{{}, {{1, 0, 0, 0}}, {}};  // infinity
    if (a.flag != 0) {
      const U128 z = test::RandomBelow(ToBn(kDomainParameters.p).get());
      A.Z = U128IsZero(z) ? U128{{3, 0, 0, 0}} : z;
      ModMul(a.x, A.Z, A.X);
      ModMul(a.y, A.Z, A.Y);
    }
    ProjectivePoint sum{};
    ProjectiveAddAffine(A, b.x, b.y, sum);
    CurvePoint out{};
    ProjectiveToAffine(sum, out);
    EXPECT_TRUE(SamePoint(out, expected));
  }
}

// The width-5 NAF against the definition, one bit at a time: an odd k gives
// the digit k mods 32, and k - digit is halved.
TEST(WidthFiveNafVar, MatchesBitByBitDefinition) {
  std::vector<U128> values = {{},
                              {{1, 0, 0, 0}},
                              {{15, 0, 0, 0}},
                              {{16, 0, 0, 0}},
                              {{17, 0, 0, 0}},
                              {{31, 0, 0, 0}},
                              {{~0u, ~0u, 0, 0}},          // 2^64 - 1: a carry into the upper word
                              {{0, 0, 1, 0}},              // 2^64
                              {{0x10, 0, 0, 0x80000000}},  // a run of zeros across the words
                              {{0, 0, 0, 0x80000000}},
                              {{~0u, ~0u, ~0u, ~0u}},  // a carry into bit 128
                              {{0xf0f0f0f0, 0x0f0f0f0f, 0xaaaaaaaa, 0x55555555}},
                              kDomainParameters.n,
                              kDomainParameters.p};
  for (int i = 0; i < 200; ++i) {
    U128 x;
    for (std::uint32_t& limb : x.limb) limb = static_cast<std::uint32_t>(test::Rng()());
    // Sparse values too: long runs of zeros and ones.
    if (i % 2 == 1) x.limb[i / 2 % 4] = 0;
    if (i % 4 == 2) x.limb[(i / 4 + 1) % 4] = ~0u;
    values.push_back(x);
  }
  for (const U128& value : values) {
    SCOPED_TRACE(Hex(value));
    std::int8_t expected[130] = {};
    int expectedLength = 0;
    const Bn k = ToBn(value);
    while (!BN_is_zero(k.get())) {
      int d = 0;
      if (BN_is_odd(k.get())) {
        d = static_cast<int>(BN_mod_word(k.get(), 32));
        if (d >= 16) d -= 32;
        if (d > 0) BN_sub_word(k.get(), static_cast<BN_ULONG>(d));
        if (d < 0) BN_add_word(k.get(), static_cast<BN_ULONG>(-d));
      }
      expected[expectedLength++] = static_cast<std::int8_t>(d);
      BN_rshift1(k.get(), k.get());
    }
    U128 scalar = value;
    std::int8_t digits[130];
    std::memset(digits, 0x55, sizeof digits);
    ASSERT_EQ(WidthFiveNafVar(scalar, digits), expectedLength);
    EXPECT_EQ(std::memcmp(digits, expected, sizeof digits), 0);
    EXPECT_TRUE(U128IsZero(scalar));
  }
}

TEST_P(JointMultiplyTest, MatchesTwoScalarMultipliesAndAPointAdd) {
  // Q = q*G, so u1*G = u2*Q is u1 = u2*q mod n, and u1*G = -u2*Q is u1 = -u2*q.
  const U128 q = RandomScalar();
  const Bn order = ToBn(kDomainParameters.n);
  const auto times = [&](const U128& a, const U128& b, bool negate) {
    const Bn r = test::NewBn();
    BN_mod_mul(r.get(), ToBn(a).get(), ToBn(b).get(), order.get(), Ctx());
    if (negate && !BN_is_zero(r.get())) BN_sub(r.get(), order.get(), r.get());
    return ToU128(r.get());
  };
  const U128 u2 = RandomScalar();
  struct Case {
    const char* name;
    U128 u1, u2, q;
  };
  std::vector<Case> cases = {
      {"u1 G = u2 Q: the sum doubles", times(u2, q, false), u2, q},
      {"u1 G = -u2 Q: the sum is infinity", times(u2, q, true), u2, q},
      {"u1 = 0", {}, u2, q},
      {"u2 = 0", u2, {}, q},
      {"u1 = u2 = 0", {}, {}, q},
      {"Q = G, u1 = n - u2", OrderPlus(-1), {{1, 0, 0, 0}}, {{1, 0, 0, 0}}},
      {"u2 all ones", RandomScalar(), {{~0u, ~0u, ~0u, ~0u}}, q},
      {"u1 all ones", {{~0u, ~0u, ~0u, ~0u}}, RandomScalar(), q},
  };
  for (int i = 0; i < 32; ++i) cases.push_back({"random", RandomScalar(), RandomScalar(), q});
  for (int i = 0; i < 8; ++i) {
    cases.push_back({"random Q", RandomScalar(), RandomScalar(), RandomScalar()});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": u1 = " + Hex(c.u1) + ", u2 = " + Hex(c.u2));
    const CurvePoint Q = Reference(c.q);
    CurvePoint expected = Reference(c.u1);
    SelectFieldModulus();
    CurvePoint u2Q{};
    ScalarMultiplyVar(c.u2, Q, u2Q);
    PointAddVar(u2Q, expected);
    CurvePoint out{};
    JointMultiplyVar(c.u1, c.u2, Q, out);
    ASSERT_TRUE(SamePoint(out, expected));
    ASSERT_TRUE(test::ScratchIsClear());
    // The comparison in Jacobian form: the sum's own x matches, a neighbour and
    // p (x = 0 taken mod p) do not; a sum at infinity matches nothing.
    if (expected.flag != 0) {
      U128 neighbour{};
      ModSub(expected.x, {{1, 0, 0, 0}}, neighbour);
      EXPECT_TRUE(JointSumHasXVar(c.u1, c.u2, Q, expected.x));
      EXPECT_FALSE(JointSumHasXVar(c.u1, c.u2, Q, neighbour));
    } else {
      EXPECT_FALSE(JointSumHasXVar(c.u1, c.u2, Q, U128{}));
    }
    EXPECT_FALSE(JointSumHasXVar(c.u1, c.u2, Q, kDomainParameters.p));
    ASSERT_TRUE(test::ScratchIsClear());
  }
}

TEST_P(JointMultiplyTest, TakesUnreducedCoordinatesModP) {
  // A point with a small x, given with x + p: a public key may carry it.
  const Bn p = ToBn(kDomainParameters.p);
  const Bn x = test::NewBn(), rhs = test::NewBn(), y = test::NewBn();
  for (BN_ULONG candidate = 1;; ++candidate) {
    BN_set_word(x.get(), candidate);
    BN_mod_sqr(rhs.get(), x.get(), p.get(), Ctx());
    BN_mod_add(rhs.get(), rhs.get(), ToBn(kDomainParameters.a).get(), p.get(), Ctx());
    BN_mod_mul(rhs.get(), rhs.get(), x.get(), p.get(), Ctx());
    BN_mod_add(rhs.get(), rhs.get(), ToBn(kDomainParameters.b).get(), p.get(), Ctx());
    if (BN_kronecker(rhs.get(), p.get(), Ctx()) == 1) break;
  }
  BN_mod_sqrt(y.get(), rhs.get(), p.get(), Ctx());
  const CurvePoint Q{1, ToU128(x.get()), ToU128(y.get())};
  BN_add(x.get(), x.get(), p.get());
  const CurvePoint unreduced{1, ToU128(x.get()), Q.y};
  const U128 u1 = RandomScalar(), u2 = RandomScalar();
  SelectFieldModulus();
  CurvePoint expected{}, out{};
  JointMultiplyVar(u1, u2, Q, expected);
  JointMultiplyVar(u1, u2, unreduced, out);
  EXPECT_TRUE(SamePoint(out, expected));
  CurvePoint reference = Reference(u1);
  SelectFieldModulus();
  CurvePoint u2Q{};
  ScalarMultiplyVar(u2, Q, u2Q);
  PointAddVar(u2Q, reference);
  EXPECT_TRUE(SamePoint(out, reference));
}

TEST_P(EcdsaVerifyTest, SumsThatDoubleOrVanish) {
  // With w = s^-1, u1 = e w and u2 = r w, a key q = e / r makes u1 G = u2 Q (the
  // sum doubles), and q = -e / r makes u1 G = -u2 Q (the sum is infinity).
  const std::string message = "sums that double or vanish";
  std::uint8_t digest[20];
  Sha1Digest(digest, static_cast<std::uint32_t>(message.size()), message.data());
  const Bn order = ToBn(kDomainParameters.n);
  const Bn e(BN_bin2bn(digest, 20, nullptr));
  BN_nnmod(e.get(), e.get(), order.get(), Ctx());
  const U128 k = RandomScalar();
  const Bn r = ToBn(Reference(k).x);
  BN_nnmod(r.get(), r.get(), order.get(), Ctx());
  const Bn q = test::NewBn(), s = test::NewBn(), t = test::NewBn();
  BN_mod_inverse(t.get(), r.get(), order.get(), Ctx());
  BN_mod_mul(q.get(), e.get(), t.get(), order.get(), Ctx());  // e / r
  // s = k^-1 (e + r q) = 2 e / k: a valid signature with R = k G.
  BN_mod_inverse(t.get(), ToBn(k).get(), order.get(), Ctx());
  BN_mod_add(s.get(), e.get(), e.get(), order.get(), Ctx());
  BN_mod_mul(s.get(), s.get(), t.get(), order.get(), Ctx());
  const auto keyText = [&](const BIGNUM* scalar) {
    const CurvePoint Q = Reference(ToU128(scalar));
    return test::EncodeText(
        test::Concat(test::LittleEndian(ToBn(Q.x).get()), test::LittleEndian(ToBn(Q.y).get())));
  };
  const std::string signature =
      test::EncodeText(test::Concat(test::LittleEndian(r.get()), test::LittleEndian(s.get())));
  EXPECT_EQ(ECDSA_Verify(keyText(q.get()).c_str(), message.data(),
                         static_cast<std::uint32_t>(message.size()), signature.c_str()),
            1)
      << "u1 G = u2 Q";
  BN_sub(q.get(), order.get(), q.get());
  EXPECT_EQ(ECDSA_Verify(keyText(q.get()).c_str(), message.data(),
                         static_cast<std::uint32_t>(message.size()), signature.c_str()),
            0)
      << "u1 G = -u2 Q";
}

TEST(ModInverse, MatchesBignumForBothModuli) {
  for (const U128& m : {kDomainParameters.p, kDomainParameters.n}) {
    const Bn modulus = ToBn(m);
    std::vector<U128> values = {{}, {{1, 0, 0, 0}}, {{2, 0, 0, 0}}, m};
    for (long delta : {-1L, 1L}) {
      const Bn v = ToBn(m);
      if (delta < 0) {
        BN_sub_word(v.get(), 1);
      } else {
        BN_add_word(v.get(), 1);
      }
      values.push_back(ToU128(v.get()));
    }
    values.push_back({{~0u, ~0u, ~0u, ~0u}});  // unreduced
    for (int i = 0; i < 32; ++i) values.push_back(test::RandomU128());
    for (const U128& x : values) {
      const Bn expected = test::NewBn();
      const Bn reduced = test::NewBn();
      BN_nnmod(reduced.get(), ToBn(x).get(), modulus.get(), Ctx());
      if (BN_is_zero(reduced.get())) {
        BN_zero(expected.get());
      } else {
        BN_mod_inverse(expected.get(), reduced.get(), modulus.get(), Ctx());
      }
      SelectModulus(m);
      U128 got = x;
      ModInverse(got);
      EXPECT_EQ(got, ToU128(expected.get())) << "x = " << Hex(x) << ", m = " << Hex(m);
    }
    EXPECT_TRUE(test::ScratchIsClear());
  }
}

}  // namespace
}  // namespace velmora
