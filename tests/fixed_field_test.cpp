// The inline fixed-modulus arithmetic against OpenSSL's BIGNUM, for p and for
// n, on the portable kernel and, where the compiler has unsigned __int128, the
// wide one: edge values (0, 1, m - 1, values near 2^64 and 2^128, c = 2^128 - m)
// in every pairing, then seeded random values, some of them made of edge limbs
// (0, 1, 23, 2^31, 2^32 - 23, 2^32 - 1 ...), where the products' carries are
// at their largest. On x86-64 the wide kernel's assembly is checked as well as
// its C (WideCKernel), and its MULX form (MulxKernel)
// where the processor has BMI2.

#include "lib/field/fixed_field.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "lib/field/kernel_choice.h"
#include "lib/group/domain_parameters.h"
#include "tests/bignum_reference.h"

namespace velmora {
namespace {

using test::Bn;
using test::Ctx;
using test::NewBn;
using test::ToBn;
using test::ToU128;

// Bundles one kernel with one modulus into a single typed-test parameter. The fixture reads F,
// modulus, needsMulx and name from it, so covering another pairing takes only another entry in
// Cases.
template <typename Kernel, U128 kModulus>
struct Case {
  using F = fixed_field::Field<Kernel, kModulus>;
  static constexpr U128 modulus = kModulus;
#if VELMORA_HAVE_X86_64_KERNEL
  // True only for the MULX kernel. SetUp reads it to skip that kernel on a processor without BMI2,
  // where its instructions cannot run.
  static constexpr bool needsMulx = std::is_same_v<Kernel, MulxKernel>;
#else
  static constexpr bool needsMulx = false;
#endif
  // The chained conditional picks the label used in test names. The x86-64 branches are compiled
  // only where that kernel exists, and any kernel that matches no branch, WideKernel among them,
  // falls through to "Wide".
  static constexpr const char* name = std::is_same_v<Kernel, PortableKernel> ? "Portable"
#if VELMORA_HAVE_X86_64_KERNEL
                                      : std::is_same_v<Kernel, WideCKernel> ? "WideC"
                                      : std::is_same_v<Kernel, MulxKernel>  ? "WideMulx"
#endif
                                                                           : "Wide";
};

// Both moduli come from the library's own domain parameters, so the expected values below follow
// whatever p and n the library uses.
constexpr U128 kP = kDomainParameters.p;
constexpr U128 kN = kDomainParameters.n;

using Cases = ::testing::Types<
#if defined(__SIZEOF_INT128__)
    Case<WideKernel, kP>, Case<WideKernel, kN>,
#endif
#if VELMORA_HAVE_X86_64_KERNEL
    Case<WideCKernel, kP>, Case<WideCKernel, kN>, Case<MulxKernel, kP>, Case<MulxKernel, kN>,
#endif
    Case<PortableKernel, kP>, Case<PortableKernel, kN>>;

class CaseNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    // p and n are told apart by limb 0 alone, which works only while the two moduli differ there.
    // The suffix gives names such as PortableModP and WideModN.
    return std::string(T::name) + (T::modulus.limb[0] == kP.limb[0] ? "ModP" : "ModN");
  }
};

template <typename T>
class FixedFieldTest : public ::testing::Test {
 protected:
  using F = typename T::F;
  // The case's modulus as a BIGNUM, made once per test. Every reference computation reduces modulo
  // it.
  const Bn m = ToBn(T::modulus);

  void SetUp() override {
    // Skipping here, before any test body runs, keeps MULX code from executing at all on such a
    // processor.
    if (T::needsMulx && !CpuHas(kCpuBmi2))
      GTEST_SKIP() << "skipped: the processor has no BMI2 (MULX)";
  }

  // Loads both operands, applies a binary field operation and stores the result. Comparisons are
  // therefore made on plain U128 values, never on the kernel's internal Element form.
  static U128 Run(typename F::Element (*op)(const typename F::Element&, const typename F::Element&),
                  const U128& a, const U128& b) {
    U128 out;
    F::Store(op(F::Load(a), F::Load(b)), out);
    return out;
  }

  // Full reduction of any 128-bit value by BIGNUM. It serves both to turn edge constants into
  // valid elements and to give expected remainders.
  Bn Mod(const U128& x) const {
    Bn r = NewBn();
    BN_mod(r.get(), ToBn(x).get(), m.get(), Ctx());
    return r;
  }

  // Reduced edge values, and random ones after them.
  std::vector<U128> Values(int randomCount) const {
    std::vector<U128> values;
    // Each constant is passed through Mod before use, so the list holds only elements below m. For
    // example, 2^128 - 1 enters as its remainder, while 0, 1 and 2 stay unchanged.
    const char* const hex[] = {"0",
                               "1",
                               "2",
                               "FFFFFFFFFFFFFFFF",
                               "10000000000000000",
                               "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                               "80000000000000000000000000000000",
                               "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"};
    for (const char* h : hex) values.push_back(ToU128(Mod(test::U128FromHex(h)).get()));
    Bn edge = NewBn();
    // m - 1, m - 2 and m - 3 are the largest reduced elements. With them, an addition exceeds m by
    // the most and a product's high half is at its largest.
    for (int k : {1, 2, 3}) {  // m - k
      BN_sub(edge.get(), m.get(), test::BnFromHex(std::to_string(k).c_str()).get());
      values.push_back(ToU128(edge.get()));
    }
    // c = 2^128 - m is what a carry out of bit 128 folds back as. For velmora's p = 2^128 - 2^64 +
    // 23, c = 2^64 - 23 = 0xffffffffffffffe9.
    BN_sub(edge.get(), test::BnFromHex("100000000000000000000000000000000").get(), m.get());
    values.push_back(ToU128(edge.get()));  // c
    // Each round adds two elements. The first alternates between a uniform value below m and a
    // reduced edge-limb value; the second is a reduced random 128-bit value. Values(k) therefore
    // returns 12 + 2k entries.
    for (int i = 0; i < randomCount; ++i) {
      values.push_back(i % 2 == 0 ? test::RandomBelow(m.get())
                                  : ToU128(Mod(test::EdgeLimbs()).get()));
      values.push_back(ToU128(Mod(test::RandomU128()).get()));
    }
    return values;
  }
};

// CaseNames supplies the readable name suffix for each instantiation in Cases.
TYPED_TEST_SUITE(FixedFieldTest, Cases, CaseNames);

TYPED_TEST(FixedFieldTest, BinaryOperationsMatchBignum) {
  using F = typename TypeParam::F;
  using Element = typename F::Element;
  using Reference = int (*)(BIGNUM*, const BIGNUM*, const BIGNUM*, const BIGNUM*, BN_CTX*);
  struct Operation {
    const char* name;
    Element (*ours)(const Element&, const Element&);
    Reference reference;
  };
  const Operation operations[] = {
      {"Add", F::Add, BN_mod_add},
      {"Subtract", F::Subtract, BN_mod_sub},
      {"Multiply", F::Multiply, BN_mod_mul},
  };
  // Values(60) yields 132 values, so each of the three operations is checked on 132 × 132 = 17,424
  // ordered pairs.
  const std::vector<U128> values = this->Values(60);
  Bn expected = NewBn();
  for (const Operation& op : operations) {
    for (const U128& a : values) {
      for (const U128& b : values) {
        // The reference result is computed afresh for each pair into one reused BIGNUM.
        op.reference(expected.get(), ToBn(a).get(), ToBn(b).get(), this->m.get(), Ctx());
        // ASSERT_EQ stops at the first mismatch, and the message names the operation and both
        // operands in hex.
        ASSERT_EQ(this->Run(op.ours, a, b), ToU128(expected.get()))
            << op.name << "(" << test::Hex(a) << ", " << test::Hex(b) << ")";
      }
    }
  }
}

TYPED_TEST(FixedFieldTest, UnaryOperationsMatchBignum) {
  using F = typename TypeParam::F;
  Bn half = NewBn(), expected = NewBn();
  // half = 2^-1 mod m exists because both moduli are odd. Half is therefore checked as
  // multiplication by this inverse.
  BN_mod_inverse(half.get(), test::BnFromHex("2").get(), this->m.get(), Ctx());
  // Values(400) gives 812 values, and each one runs through all four unary operations.
  for (const U128& a : this->Values(400)) {
    const Bn x = ToBn(a);
    U128 out;
    F::Store(F::Square(F::Load(a)), out);
    BN_mod_sqr(expected.get(), x.get(), this->m.get(), Ctx());
    ASSERT_EQ(out, ToU128(expected.get())) << "Square(" << test::Hex(a) << ")";
    F::Store(F::Negate(F::Load(a)), out);
    // The expected negation is built as (1 - x) - 1 mod m. That equals -x mod m and gives 0 for x
    // = 0 without needing a zero BIGNUM.
    BN_mod_sub(expected.get(), BN_value_one(), x.get(), this->m.get(), Ctx());
    BN_mod_sub(expected.get(), expected.get(), BN_value_one(), this->m.get(), Ctx());
    ASSERT_EQ(out, ToU128(expected.get())) << "Negate(" << test::Hex(a) << ")";
    F::Store(F::Half(F::Load(a)), out);
    BN_mod_mul(expected.get(), x.get(), half.get(), this->m.get(), Ctx());
    ASSERT_EQ(out, ToU128(expected.get())) << "Half(" << test::Hex(a) << ")";
    F::Store(F::Invert(F::Load(a)), out);
    // Zero has no inverse, and the field's Invert must return 0 for it.
    if (BN_is_zero(x.get())) {
      ASSERT_EQ(out, U128{}) << "Invert(0)";
    } else {
      BN_mod_inverse(expected.get(), x.get(), this->m.get(), Ctx());
      ASSERT_EQ(out, ToU128(expected.get())) << "Invert(" << test::Hex(a) << ")";
    }
  }
}

// The products take any 128-bit operands, and the loose forms give values
// congruent to the exact result: the point formulas feed one into the other.
// Unreduced operands (m + k, 2^128 - 1, random 128-bit values) are where a
// missing carry would show.
TYPED_TEST(FixedFieldTest, LooseOperationsAreCongruent) {
  using F = typename TypeParam::F;
  using Element = typename F::Element;
  // reduced holds 72 elements (12 edges plus 60 random). any copies them and then appends
  // unreduced operands, which only the product and square forms receive.
  std::vector<U128> reduced = this->Values(30);
  std::vector<U128> any = reduced;
  Bn x = NewBn();
  // m, m + 1 and m + 2 are the smallest values that are not reduced. They are valid inputs to the
  // products.
  for (int k : {0, 1, 2}) {  // m + k
    BN_add(x.get(), this->m.get(), test::BnFromHex(std::to_string(k).c_str()).get());
    any.push_back(ToU128(x.get()));
  }
  any.push_back(test::U128FromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
  any.push_back(test::U128FromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE"));
  // Where a reduction's folds and carries are at their largest.
  any.push_back(test::U128FromHex("FFFFFFFFFFFFFFFF0000000000000000"));
  any.push_back(test::U128FromHex("FFFFFFFF00000000FFFFFFFF00000000"));
  // Each 64-bit half is 2^64 - 23, which for p is c itself.
  any.push_back(test::U128FromHex("FFFFFFFFFFFFFFE9FFFFFFFFFFFFFFE9"));
  for (int i = 0; i < 30; ++i) any.push_back(test::RandomU128());
  // With these 60 values any holds 140 entries, so the nested loop below checks 19,600 pairs.
  for (int i = 0; i < 30; ++i) any.push_back(test::EdgeLimbs());

  // expected is state shared with the check lambda. Each check must therefore follow the BIGNUM
  // call that sets expected for it.
  Bn expected = NewBn();
  // result is congruent to expected and, for the exact forms, below m.
  const auto check = [&](Element result, bool exact, const char* name, const U128& a,
                         const U128& b) {
    U128 out;
    F::Store(result, out);
    // A loose result passes when it is congruent to expected modulo m, even if it is m or larger.
    // An exact result must also be below m.
    const bool good = BN_cmp(this->Mod(out).get(), expected.get()) == 0 &&
                      (!exact || BN_cmp(ToBn(out).get(), this->m.get()) < 0);
    // Returning an AssertionResult lets ASSERT_TRUE print the operands and the raw output of the
    // failing call.
    return ::testing::AssertionResult(good)
           << name << "(" << test::Hex(a) << ", " << test::Hex(b) << ") = " << test::Hex(out);
  };
  for (const U128& a : any) {
    for (const U128& b : any) {
      BN_mod_mul(expected.get(), ToBn(a).get(), ToBn(b).get(), this->m.get(), Ctx());
      ASSERT_TRUE(check(F::Multiply(F::Load(a), F::Load(b)), true, "Multiply", a, b));
      // The loose product is kept so that it can be fed to TripleLoose. This checks that one loose
      // form's output is a valid input to the next, as the point formulas use them.
      const Element loose = F::MultiplyLoose(F::Load(a), F::Load(b));
      ASSERT_TRUE(check(loose, false, "MultiplyLoose", a, b));
      // expected becomes 3ab mod m in place for the TripleLoose check that follows. The next inner
      // iteration resets it with BN_mod_mul.
      BN_mul_word(expected.get(), 3);
      BN_mod(expected.get(), expected.get(), this->m.get(), Ctx());
      ASSERT_TRUE(check(F::TripleLoose(loose), false, "TripleLoose of MultiplyLoose", a, b));
    }
    // After the inner loop, expected is reset to a^2 mod m for both square forms.
    BN_mod_sqr(expected.get(), ToBn(a).get(), this->m.get(), Ctx());
    ASSERT_TRUE(check(F::Square(F::Load(a)), true, "Square", a, a));
    ASSERT_TRUE(check(F::SquareLoose(F::Load(a)), false, "SquareLoose", a, a));
  }
  // TripleLoose and AddLoose are checked here only on reduced operands, unlike the products above.
  for (const U128& a : reduced) {
    // x = a + a + a, computed with plain BIGNUM additions and then reduced once.
    BN_add(x.get(), ToBn(a).get(), ToBn(a).get());
    BN_add(x.get(), x.get(), ToBn(a).get());
    BN_mod(expected.get(), x.get(), this->m.get(), Ctx());
    ASSERT_TRUE(check(F::TripleLoose(F::Load(a)), false, "TripleLoose", a, a));
    for (const U128& b : reduced) {
      BN_mod_add(expected.get(), ToBn(a).get(), ToBn(b).get(), this->m.get(), Ctx());
      ASSERT_TRUE(check(F::AddLoose(F::Load(a), F::Load(b)), false, "AddLoose", a, b));
    }
  }
}

// ReduceOnce takes any 128-bit value, the unreduced ones near m and 2^128 among them.
TYPED_TEST(FixedFieldTest, ReduceOnceTakesEvery128BitValue) {
  using F = typename TypeParam::F;
  // The input set is 412 reduced values and 200 raw 128-bit ones, then m to m + 2 and 2^128 - 1.
  std::vector<U128> values = this->Values(200);
  for (int i = 0; i < 200; ++i) values.push_back(test::RandomU128());
  Bn x = NewBn();
  for (int k : {0, 1, 2}) {  // m + k
    BN_add(x.get(), this->m.get(), test::BnFromHex(std::to_string(k).c_str()).get());
    values.push_back(ToU128(x.get()));
  }
  values.push_back(test::U128FromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
  for (const U128& a : values) {
    U128 out;
    // ReduceOnce must give the full remainder for every input. For p, 2^128 - 1 - p = 2^64 - 24,
    // already below p, so one subtraction reaches it.
    F::Store(F::ReduceOnce(F::Load(a)), out);
    ASSERT_EQ(out, ToU128(this->Mod(a).get())) << "ReduceOnce(" << test::Hex(a) << ")";
  }
}

}  // namespace
}  // namespace velmora
