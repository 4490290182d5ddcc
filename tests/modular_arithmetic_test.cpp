// The 128-bit integer and modular routines against OpenSSL's BIGNUM, for each
// modulus below and each implementation: the routines the library calls, and
// each arithmetic kernel on its own (the table kImplementations). Boundary
// values and thousands of random inputs, with every aliasing the routines
// allow; after every call the workspace scratch must be zero again.

#include "lib/field/modular_arithmetic.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "lib/field/kernel.h"
#include "lib/field/u128.h"
#include "lib/group/domain_parameters.h"
#include "lib/reference/modular_arithmetic.h"
#include "tests/bignum_reference.h"
#include "tests/workspace_scratch.h"

namespace velmora {
namespace {

using test::Bn;
using test::BnFromWord;
using test::Ctx;
using test::NewBn;
using test::ScratchIsClear;
using test::ToBn;
using test::ToU128;

// The number of random inputs each test adds after its boundary values.
constexpr int kRandomCases = 2000;

// Limb 0 is the least significant 32 bits, as the shift and comparison tests below rely on.
constexpr U128 kZero{{0, 0, 0, 0}};
// 2^128 - 1.
constexpr U128 kAllOnes{{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff}};

// One implementation of the arithmetic, as the library calls it: the routines
// of modular_arithmetic.h, or a kernel's routines over the active modulus.
struct Implementation {
  // Used as the test-name suffix and by PrintTo.
  const char* name;
  // Every routine writes through an out parameter or in place, so the tests can pass the same
  // object as both input and output.
  void (*multiply)(const U128&, const U128&, U256&);
  void (*reduceOnce)(U128&);
  void (*add)(const U128&, const U128&, U128&);
  void (*addWord)(const U128&, std::uint32_t, U128&);
  void (*subtract)(const U128&, const U128&, U128&);
  void (*halve)(U128&);
  void (*reduceWide)(const U256&, U128&);
  void (*multiplyModulo)(const U128&, const U128&, U128&);
  void (*inverse)(U128&);
};

// Adapts a kernel namespace's value-returning routines to the out-parameter shape of
// Implementation, binding each one to activeModulus. The kernel rows therefore follow
// SelectModulus just as the library row does. addWord is Add with the word in limb 0 and zeros
// above it. The lambdas must appear in the order of Implementation's fields, because this is
// aggregate initialization.
#define VELMORA_KERNEL_IMPLEMENTATION(ns)                                                   \
  Implementation {                                                                          \
#ns, [](const U128& a, const U128& b, U256& p) { p = ns::FullProduct(a, b); },            \
        [](U128& x) { x = ns::ReduceOnce(x, activeModulus); },                               \
        [](const U128& a, const U128& b, U128& out) { out = ns::Add(a, b, activeModulus); }, \
        [](const U128& a, std::uint32_t w, U128& out) {                                       \
          out = ns::Add(a, U128{{w, 0, 0, 0}}, activeModulus);                               \
        },                                                                                    \
        [](const U128& a, const U128& b, U128& out) {                                         \
          out = ns::Subtract(a, b, activeModulus);                                           \
        },                                                                                    \
        [](U128& x) { x = ns::Halve(x, activeModulus); },                                    \
        [](const U256& x, U128& out) { out = ns::ReduceWide(x, activeModulus); },            \
        [](const U128& a, const U128& b, U128& out) {                                         \
          out = ns::Multiply(a, b, activeModulus);                                           \
        },                                                                                    \
        [](U128& x) { x = ns::InverseVar(x, activeModulus); }, \
  }

// The library row comes first; it is followed by the portable kernel, the wide kernel where the
// compiler has unsigned __int128, and the wide kernel's C code on x86-64 builds.
const Implementation kImplementations[] = {
    {"library", U128Multiply, ModReduceOnce, ModAdd, ModAddWord, ModSub, ModHalve, ModReduceWide,
     ModMul, ModInverseVar},
    VELMORA_KERNEL_IMPLEMENTATION(PortableKernel),
#if defined(__SIZEOF_INT128__)
    VELMORA_KERNEL_IMPLEMENTATION(WideKernel),
#endif
#if VELMORA_HAVE_X86_64_KERNEL
    VELMORA_KERNEL_IMPLEMENTATION(WideCKernel),  // the wide kernel's C, beside its assembly
#endif
};

// Lets googletest print an Implementation parameter by its name.
void PrintTo(const Implementation& implementation, std::ostream* os) {
  *os << implementation.name;
}

TEST(ArithmeticKernels, BothKernelsAreBuilt) {
#if !defined(__SIZEOF_INT128__)
  // Without __int128 only the library row and the portable kernel are built, so there is no count
  // to check.
  GTEST_SKIP() << "this compiler has no unsigned __int128: the wide kernel is not built here, and "
                  "only the portable kernel (the library's) is tested";
#endif
  // Library, portable and wide make 3 rows; x86-64 builds add the wide kernel's C for 4.
  EXPECT_EQ(std::size(kImplementations), VELMORA_HAVE_X86_64_KERNEL ? 4u : 3u);
}

// --- Plain 128-bit routines -------------------------------------------------

TEST(U128, CompareDecidesAtTheMostSignificantDifferingLimb) {
  struct Case {
    U128 a, b;
    int expected;
  };
  // The first pair is 2^96 against 2^96 - 1: limb 3 decides, even though every lower limb of the
  // second value is larger. The fourth pair differs only in limb 0.
  const Case cases[] = {
      {{{0, 0, 0, 1}}, {{0xffffffff, 0xffffffff, 0xffffffff, 0}}, 1},
      {{{0xffffffff, 0xffffffff, 0xffffffff, 0}}, {{0, 0, 0, 1}}, -1},
      {{{1, 0, 0, 0}}, {{0, 0, 0, 0}}, 1},
      {{{5, 0, 7, 9}}, {{6, 0, 7, 9}}, -1},
      {kAllOnes, kAllOnes, 0},
      {kZero, kZero, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U128CompareVar(c.a, c.b), c.expected) << test::Hex(c.a) << " vs " << test::Hex(c.b);
}

TEST(U128, IsZeroAndIsOneLookAtEveryLimb) {
  struct Case {
    U128 x;
    bool zero, one;
  };
  // Only limb 0 = 1 with every other limb zero is one; {1, 0, 0, 1} checks that the top limb is
  // looked at too.
  const Case cases[] = {
      {kZero, true, false},           {{{1, 0, 0, 0}}, false, true},
      {{{0, 1, 0, 0}}, false, false}, {{{1, 0, 0, 1}}, false, false},
      {{{0, 0, 0, 1}}, false, false}, {{{3, 0, 0, 0}}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U128IsZero(c.x), c.zero) << test::Hex(c.x);
    EXPECT_EQ(U128IsOne(c.x), c.one) << test::Hex(c.x);
  }
}

TEST(U128, ShiftRightReturnsTheBitShiftedOut) {
  U128 x{{1, 0, 0, 0}};
  EXPECT_EQ(U128ShiftRight(x), 1u);
  EXPECT_EQ(x, kZero);
  // The top bit moves down one place, and a 0 bit shifts out.
  x = U128{{0, 0, 0, 0x80000000}};
  EXPECT_EQ(U128ShiftRight(x), 0u);
  EXPECT_EQ(x, (U128{{0, 0, 0, 0x40000000}}));
  for (int i = 0; i < kRandomCases; ++i) {
    const U128 before = test::RandomU128();
    x = before;
    const Bn expected = ToBn(before);
    BN_rshift1(expected.get(), expected.get());
    // The bit returned is the old least significant bit, the one the shift drops.
    ASSERT_EQ(U128ShiftRight(x), before.limb[0] & 1u) << test::Hex(before);
    ASSERT_EQ(x, ToU128(expected.get())) << test::Hex(before);  // bits cross every limb boundary
  }
}

// Runs the full 128 x 128 to 256-bit product once for each row of kImplementations.
class FullProduct : public ::testing::TestWithParam<Implementation> {};

TEST_P(FullProduct, IsExactAndAllowsAnyOverlap) {
  // The local name shadows the library's U128Multiply, so the body calls whichever row is under
  // test.
  const auto U128Multiply = GetParam().multiply;
  // Besides 0, 1 and all ones, these have one limb full or one bit low, to exercise the carries
  // between partial products.
  std::vector<U128> values = {kZero,
                              kAllOnes,
                              {{1, 0, 0, 0}},
                              {{0xffffffff, 0, 0, 0}},
                              {{0, 0, 0, 0xffffffff}},
                              {{0xfffffffe, 0xffffffff, 0xffffffff, 0xffffffff}},
                              {{0xffffffff, 0xfffffffe, 0xffffffff, 0x7fffffff}}};
  for (int i = 0; i < kRandomCases; ++i) values.push_back(test::RandomU128());

  // (2^128 - 1)^2 = 2^256 - 2^129 + 1.
  U256 square;
  U128Multiply(kAllOnes, kAllOnes, square);
  // Split at 2^128, the square is (2^128 - 2) * 2^128 + 1, so the low half is 1 and the high half
  // is 2^128 - 2.
  EXPECT_EQ(square.low, (U128{{1, 0, 0, 0}}));
  EXPECT_EQ(square.high, (U128{{0xfffffffe, 0xffffffff, 0xffffffff, 0xffffffff}}));

  for (std::size_t i = 0; i < values.size(); ++i) {
    const U128 a = values[i];
    // Each value is paired with a different one, chosen deterministically; for example, value 0
    // pairs with value 3.
    const U128 b = values[(i * 7 + 3) % values.size()];
    const Bn expected = NewBn();
    BN_mul(expected.get(), ToBn(a).get(), ToBn(b).get(), Ctx());
    const Bn square_expected = NewBn();
    BN_sqr(square_expected.get(), ToBn(a).get(), Ctx());

    U256 out{};
    U128Multiply(a, b, out);
    ASSERT_EQ(BN_cmp(ToBn(out).get(), expected.get()), 0) << test::Hex(a) << " * " << test::Hex(b);
    // Every call must leave the workspace scratch zeroed, even on the first, unaliased call.
    ASSERT_TRUE(ScratchIsClear());

    // Inputs inside the product buffer, in every arrangement.
    struct Overlap {
      const char* name;
      U128 U256::*a_half;
      U128 U256::*b_half;
    };
    // Puts a and b inside the output buffer itself, so the product overwrites the halves it reads
    // from; the routine must still give the exact product.
    const Overlap overlaps[] = {{"a low, b high", &U256::low, &U256::high},
                                {"a high, b low", &U256::high, &U256::low}};
    for (const Overlap& o : overlaps) {
      U256 buffer{};
      buffer.*o.a_half = a;
      buffer.*o.b_half = b;
      U128Multiply(buffer.*o.a_half, buffer.*o.b_half, buffer);
      ASSERT_EQ(BN_cmp(ToBn(buffer).get(), expected.get()), 0)
          << o.name << ": " << test::Hex(a) << " * " << test::Hex(b);
    }
    // With both inputs in the same half, the routine squares in place; then only one input aliases
    // the output.
    for (U128 U256::*half : {&U256::low, &U256::high}) {
      U256 buffer{};
      buffer.*half = a;
      U128Multiply(buffer.*half, buffer.*half, buffer);
      ASSERT_EQ(BN_cmp(ToBn(buffer).get(), square_expected.get()), 0)
          << "square in place: " << test::Hex(a);
      U128 other = b;
      buffer.*half = a;
      U128Multiply(buffer.*half, other, buffer);
      ASSERT_EQ(BN_cmp(ToBn(buffer).get(), expected.get()), 0)
          << "one input in place: " << test::Hex(a);
    }
  }
}

// Test names end in the implementation's name.
INSTANTIATE_TEST_SUITE_P(Implementations, FullProduct, ::testing::ValuesIn(kImplementations),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Modular routines, once per modulus and implementation -------------------

struct NamedModulus {
  const char* name;
  U128 value;
};

// The field prime, the group order, and a modulus whose complement is 159, which fits in 8 bits.
const NamedModulus kModuli[] = {
    {"FieldPrime", kDomainParameters.p},
    {"GroupOrder", kDomainParameters.n},
    // 2^128 - 159: a complement of 8 bits, where the curve's are 64 bits wide.
    {"SmallComplement", {{0xffffff61, 0xffffffff, 0xffffffff, 0xffffffff}}},
};

void PrintTo(const NamedModulus& modulus, std::ostream* os) {
  *os << modulus.name;
}

// Runs once for each pairing of an implementation with a modulus.
class ModularArithmetic
    : public ::testing::TestWithParam<std::tuple<Implementation, NamedModulus>> {
 protected:
  // SelectModulus has to run before anything else: the kernel lambdas and BoundaryValues both read
  // activeModulus.
  void SetUp() override {
    SelectModulus(Modulus().value);
    m_ = ToBn(Modulus().value);
  }

  static const Implementation& Impl() { return std::get<0>(GetParam()); }
  static const NamedModulus& Modulus() { return std::get<1>(GetParam()); }

  // Returns m + delta, computed in BIGNUM; for example, Offset(-2) = m - 2 and Offset(1) = m + 1,
  // which is unreduced but still fits in 128 bits for these moduli.
  U128 Offset(long delta) const {
    const Bn r = BnFromWord(static_cast<std::uint64_t>(delta < 0 ? -delta : delta));
    if (delta < 0) {
      BN_sub(r.get(), m_.get(), r.get());
    } else {
      BN_add(r.get(), m_.get(), r.get());
    }
    return ToU128(r.get());
  }

  // 0, 1, values around m and 2^128, and limbs all ones or all zeros.
  std::vector<U128> BoundaryValues() const {
    return {kZero,
            {{1, 0, 0, 0}},
            {{2, 0, 0, 0}},
            {{3, 0, 0, 0}},
            Offset(-2),
            Offset(-1),
            Offset(0),
            Offset(1),
            activeModulus.complement,  // 2^128 - m, so m + c - 1 = 2^128 - 1 below
            {{0xfffffffe, 0xffffffff, 0xffffffff, 0xffffffff}},
            kAllOnes,
            {{0, 0, 0, 0x80000000}},
            {{0xffffffff, 0xffffffff, 0, 0}},
            {{0, 0, 0xffffffff, 0xffffffff}},
            {{0xffffffff, 0, 0xffffffff, 0}},
            {{0, 0xffffffff, 0, 0xffffffff}},
            {{0, 0, 0, 1}}};
  }

  // Boundary values, then random ones: biased limbs (often unreduced) and
  // uniform reduced values.
  std::vector<U128> Inputs() const {
    // Odd-numbered draws span all 128 bits and may be at or above m; even-numbered draws are
    // uniform below m.
    std::vector<U128> values = BoundaryValues();
    for (int i = 0; i < kRandomCases; ++i) {
      values.push_back(i % 2 ? test::RandomU128() : test::RandomBelow(m_.get()));
    }
    return values;
  }

  // Pairs: every two boundary values, then the random inputs paired with a
  // shifted copy of themselves, then each random input with itself.
  std::vector<std::pair<U128, U128>> Pairs() const {
    // The boundary values give 17 x 17 = 289 pairs. Each random input is then paired with the
    // input at (13i + 1) mod size, and every fourth one also with itself, for the a == b aliasing.
    std::vector<std::pair<U128, U128>> pairs;
    const std::vector<U128> boundary = BoundaryValues();
    for (const U128& a : boundary) {
      for (const U128& b : boundary) pairs.emplace_back(a, b);
    }
    const std::vector<U128> inputs = Inputs();
    for (std::size_t i = boundary.size(); i < inputs.size(); ++i) {
      pairs.emplace_back(inputs[i], inputs[(i * 13 + 1) % inputs.size()]);
      if (i % 4 == 0) pairs.emplace_back(inputs[i], inputs[i]);
    }
    return pairs;
  }

  // The active modulus as a BIGNUM, for the references.
  Bn m_;
};

// Reference: the value the routine must give for (a, b) mod m, or null where
// the routine promises nothing.
using BinaryReference = Bn (*)(const BIGNUM* a, const BIGNUM* b, const BIGNUM* m);

// A pointer to a member of Implementation picks out the routine, so one table serves every row.
struct BinaryCase {
  const char* name;
  void (*Implementation::*op)(const U128&, const U128&, U128&);
  BinaryReference reference;
};

const BinaryCase kBinaryCases[] = {
    {"ModAdd", &Implementation::add,
     [](const BIGNUM* a, const BIGNUM* b, const BIGNUM* m) {
       Bn r = NewBn();
       BN_mod_add(r.get(), a, b, m, Ctx());
       return r;
     }},
    {"ModMul", &Implementation::multiplyModulo,
     [](const BIGNUM* a, const BIGNUM* b, const BIGNUM* m) {
       Bn r = NewBn();
       BN_mod_mul(r.get(), a, b, m, Ctx());
       return r;
     }},
    // (a - b) mod m for reduced inputs; the plain difference whenever a >= b,
    // reduced or not.
    {"ModSub", &Implementation::subtract,
     [](const BIGNUM* a, const BIGNUM* b, const BIGNUM* m) {
       // Where a >= b, the difference is exact even for unreduced inputs. Where both inputs are
       // reduced, the result is the modular difference. In the remaining case the reference is
       // null, and the pair is skipped.
       Bn r = NewBn();
       if (BN_cmp(a, b) >= 0) {
         BN_sub(r.get(), a, b);
       } else if (BN_cmp(a, m) < 0 && BN_cmp(b, m) < 0) {
         BN_mod_sub(r.get(), a, b, m, Ctx());
       } else {
         r.reset();
       }
       return r;
     }},
};

::testing::AssertionResult Agrees(const char* what, const U128& got, const BIGNUM* expected) {
  // A matching value still fails if the call left the workspace scratch dirty; `what` names the
  // aliasing in the message.
  const U128 want = ToU128(expected);
  if (got == want) return test::ScratchIsClear() << what;
  return ::testing::AssertionFailure() << what << ": got " << ::testing::PrintToString(got)
                                       << ", expected " << ::testing::PrintToString(want);
}

TEST_P(ModularArithmetic, BinaryOperationsMatchBignumInEveryAliasing) {
  for (const BinaryCase& c : kBinaryCases) {
    SCOPED_TRACE(c.name);
    const auto op = Impl().*c.op;
    for (const auto& [a, b] : Pairs()) {
      const Bn expected = c.reference(ToBn(a).get(), ToBn(b).get(), m_.get());
      // A null reference means the routine promises nothing for this pair.
      if (!expected) continue;
      SCOPED_TRACE(::testing::PrintToString(a) + ", " + ::testing::PrintToString(b));
      // The output is checked separate, as a, as b, and, when the inputs are equal, as all three
      // at once.
      U128 out{};
      op(a, b, out);
      ASSERT_TRUE(Agrees("separate out", out, expected.get()));
      U128 first = a;
      op(first, b, first);
      ASSERT_TRUE(Agrees("out is a", first, expected.get()));
      U128 second = b;
      op(a, second, second);
      ASSERT_TRUE(Agrees("out is b", second, expected.get()));
      if (a == b) {
        U128 both = a;
        op(both, both, both);
        ASSERT_TRUE(Agrees("out is a and b", both, expected.get()));
      }
    }
  }
}

TEST_P(ModularArithmetic, AddWordMatchesBignum) {
  // Words include 0, the largest 31-bit value, the largest 32-bit value and one random word.
  const std::uint32_t words[] = {0,          1,          3,
                                 0x7fffffff, 0xffffffff, static_cast<std::uint32_t>(test::Rng()())};
  for (const U128& a : Inputs()) {
    for (const std::uint32_t w : words) {
      const Bn expected = NewBn();
      BN_mod_add(expected.get(), ToBn(a).get(), BnFromWord(w).get(), m_.get(), Ctx());
      SCOPED_TRACE(::testing::PrintToString(a) + " + " + std::to_string(w));
      U128 out{};
      Impl().addWord(a, w, out);
      ASSERT_TRUE(Agrees("separate out", out, expected.get()));
      U128 in_place = a;
      Impl().addWord(in_place, w, in_place);
      ASSERT_TRUE(Agrees("in place", in_place, expected.get()));
    }
  }
  // (m - 3) + 3 is exactly m, which must reduce to 0.
  U128 x = Offset(-3);
  Impl().addWord(x, 3, x);
  EXPECT_EQ(x, kZero);
}

using UnaryReference = Bn (*)(const BIGNUM* x, const BIGNUM* m);

struct UnaryCase {
  const char* name;
  void (*Implementation::*op)(U128&);
  UnaryReference reference;
};

const UnaryCase kUnaryCases[] = {
    // Any 128-bit x is below 2m.
    {"ModReduceOnce", &Implementation::reduceOnce,
     [](const BIGNUM* x, const BIGNUM* m) {
       Bn r = NewBn();
       BN_nnmod(r.get(), x, m, Ctx());
       return r;
     }},
    // x * 2^-1 for reduced x.
    {"ModHalve", &Implementation::halve,
     [](const BIGNUM* x, const BIGNUM* m) {
       Bn r = NewBn();
       // Unreduced inputs are skipped: there is no reference for them.
       if (BN_cmp(x, m) >= 0) return Bn();
       // Halving is multiplication by 2^-1 mod m, so the reference multiplies x by the inverse of
       // 2.
       BN_mod_inverse(r.get(), BnFromWord(2).get(), m, Ctx());
       BN_mod_mul(r.get(), r.get(), x, m, Ctx());
       return r;
     }},
    // x^-1 for any x; 0 when m divides x.
    {"ModInverseVar", &Implementation::inverse,
     [](const BIGNUM* x, const BIGNUM* m) {
       Bn r = NewBn();
       BN_nnmod(r.get(), x, m, Ctx());
       // A residue of zero has no inverse, and the reference leaves it at 0.
       if (!BN_is_zero(r.get())) BN_mod_inverse(r.get(), r.get(), m, Ctx());
       return r;
     }},
};

TEST_P(ModularArithmetic, InPlaceOperationsMatchBignum) {
  for (const UnaryCase& c : kUnaryCases) {
    SCOPED_TRACE(c.name);
    for (const U128& value : Inputs()) {
      const Bn expected = c.reference(ToBn(value).get(), m_.get());
      if (!expected) continue;
      U128 x = value;
      (Impl().*c.op)(x);
      // The label is the input value, so a failure names the input that caused it.
      ASSERT_TRUE(Agrees(::testing::PrintToString(value).c_str(), x, expected.get()));
    }
  }
}

TEST_P(ModularArithmetic, ReduceWideMatchesBignum) {
  std::vector<U256> values;
  const std::vector<U128> boundary = BoundaryValues();
  for (const U128& high : boundary) {
    // Each 256-bit value is high * 2^128 + low, built from boundary halves on both sides.
    for (const U128& low : boundary) values.push_back({low, high});
  }
  for (int i = 0; i < kRandomCases; ++i) values.push_back({test::RandomU128(), test::RandomU128()});
  values.push_back({kAllOnes, kAllOnes});  // two folds

  for (const U256& x : values) {
    const Bn expected = NewBn();
    BN_nnmod(expected.get(), ToBn(x).get(), m_.get(), Ctx());
    SCOPED_TRACE(::testing::PrintToString(x.high) + " * 2^128 + " +
                 ::testing::PrintToString(x.low));
    U128 out{};
    Impl().reduceWide(x, out);
    ASSERT_TRUE(Agrees("separate out", out, expected.get()));
    U256 in_place = x;
    // The result is written into the low half of its own input.
    Impl().reduceWide(in_place, in_place.low);
    ASSERT_TRUE(Agrees("out is the low half", in_place.low, expected.get()));
  }
}

// Covers every implementation with every modulus; tests are named like library_FieldPrime.
INSTANTIATE_TEST_SUITE_P(Moduli, ModularArithmetic,
                         ::testing::Combine(::testing::ValuesIn(kImplementations),
                                            ::testing::ValuesIn(kModuli)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// The routines that are the library's alone, not a kernel's.
class LibraryModulus : public ::testing::TestWithParam<NamedModulus> {
 protected:
  // As in ModularArithmetic, the modulus is selected before any routine runs.
  void SetUp() override {
    SelectModulus(GetParam().value);
    m_ = ToBn(GetParam().value);
  }

  Bn m_;
};

TEST_P(LibraryModulus, SelectModulusStoresTheComplement) {
  // SelectModulus records the modulus and 2^128 - m in activeModulus.
  EXPECT_EQ(activeModulus.modulus, GetParam().value);
  const Bn expected = NewBn();
  BN_set_bit(expected.get(), 128);
  BN_sub(expected.get(), expected.get(), m_.get());
  EXPECT_EQ(activeModulus.complement, ToU128(expected.get()));
  // For all three moduli the complement fits in the two low limbs, that is, below 2^64.
  EXPECT_EQ(activeModulus.complement.limb[2] | activeModulus.complement.limb[3], 0u);
}

TEST_P(LibraryModulus, DigestToScalarReadsAllOf160BitsBigEndian) {
  // The three digests start all zero; then one becomes 1 and one 2^152.
  std::vector<std::array<std::uint8_t, 20>> digests(3);
  digests[1][19] = 1;  // 1
  digests[2][0] = 1;   // 2^152
  digests.push_back({});
  // All ones: 2^160 - 1, the largest digest.
  digests.back().fill(0xff);
  for (int i = 0; i < kRandomCases; ++i) {
    std::array<std::uint8_t, 20>& d = digests.emplace_back();
    for (std::uint8_t& byte : d) byte = static_cast<std::uint8_t>(test::Rng()());
  }
  for (const auto& digest : digests) {
    // BN_bin2bn reads the 20 bytes big-endian; the reference reduces that 160-bit value modulo m,
    // which DigestToScalar must match.
    const Bn expected(BN_bin2bn(digest.data(), 20, nullptr));
    BN_nnmod(expected.get(), expected.get(), m_.get(), Ctx());
    U128 out{};
    DigestToScalar(digest, out);
    ASSERT_TRUE(Agrees("digest", out, expected.get()));
  }
}

// Only the modulus varies here; these routines exist in the library row alone.
INSTANTIATE_TEST_SUITE_P(Moduli, LibraryModulus, ::testing::ValuesIn(kModuli),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
