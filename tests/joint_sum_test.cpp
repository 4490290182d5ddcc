// Verification's doubling beside a mixed addition (DoubleBesideMixedAdd), the
// one formula written twice for speed, against its plain composition: Double of
// the one point and AddVar of the other with the affine entry, on every kernel,
// for seeded random points and the edge cases: either point at infinity, the
// entry equal or opposite to the sum, coordinates 0 and p - 1.

#include "lib/multiply/joint_sum.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "lib/field/kernel_choice.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "tests/bignum_reference.h"

namespace velmora {
namespace {

#if VELMORA_SPEED_OVER_SIZE

// Pairs a kernel with the prime field built over it, and records whether running it needs the
// processor's MULX instruction.
template <typename K>
struct KernelCase {
  using F = PrimeFieldOver<K>;
  // True only for MulxKernel, and only in builds that have the x86-64 kernels; everywhere else it
  // is false, so SetUp never skips on its account.
  static constexpr bool needsMulx =
#if VELMORA_HAVE_X86_64_KERNEL
      std::is_same_v<K, MulxKernel>;
#else
      false;
#endif
};

using Cases = ::testing::Types<
#if defined(__SIZEOF_INT128__)
    KernelCase<WideKernel>,
#endif
#if VELMORA_HAVE_X86_64_KERNEL
    KernelCase<WideCKernel>, KernelCase<MulxKernel>,
#endif
    KernelCase<PortableKernel>>;

// Typed over the KernelCase entries in Cases, so each test body runs once for each kernel the
// build contains.
template <typename T>
class DoubleBesideMixedAddTest : public ::testing::Test {
 protected:
  using F = typename T::F;
  using E = typename F::Element;
  using J = joint_sum::J<F>;

  // The MULX kernel can only run where the processor reports BMI2, so it is skipped elsewhere; the
  // others always run. Selecting the field modulus first makes the arithmetic in the helpers work
  // modulo p.
  void SetUp() override {
    if (T::needsMulx && !CpuHas(kCpuBmi2))
      GTEST_SKIP() << "skipped: the processor has no BMI2 (MULX)";
    SelectFieldModulus();
  }

  // A uniform value below p, drawn through the BIGNUM reference; used for random Z coordinates.
  static U128 Random() { return test::RandomBelow(test::ToBn(kDomainParameters.p).get()); }

  // k * G in Jacobian form with a random Z.
  static J RandomPoint() {
    CurvePoint P{};
    FixedBaseMultiply(test::RandomBelow(test::ToBn(kDomainParameters.n).get()), P);
    // An affine multiple of G, given a random Z, so the formulas see Jacobian inputs with Z other
    // than 1.
    return WithZ(F::Load(P.x), F::Load(P.y), F::Load(Random()));
  }
  // Jacobian form (x z^2, y z^3, z) of the affine point (x, y), since x = X / Z^2 and y = Y / Z^3;
  // with z = 2 this gives (4x, 8y, 2).
  static J WithZ(const E& x, const E& y, const E& z) {
    const E z2 = F::Square(z);
    return {F::Multiply(x, z2), F::Multiply(y, F::Multiply(z2, z)), z};
  }
  static std::string Text(const J& P) {
    U128 x, y, z;
    F::Store(P.X, x);
    F::Store(P.Y, y);
    F::Store(P.Z, z);
    std::string text = "(";
    text += test::Hex(x);
    text += ", ";
    text += test::Hex(y);
    text += ", ";
    text += test::Hex(z);
    return text + ")";
  }
  // Compares the stored coordinates exactly rather than testing projective equivalence, so the
  // fused formula must produce the very same X, Y and Z as the plain composition, not just the
  // same point.
  static bool Same(const J& a, const J& b) {
    U128 a0, a1, a2, b0, b1, b2;
    F::Store(a.X, a0);
    F::Store(a.Y, a1);
    F::Store(a.Z, a2);
    F::Store(b.X, b0);
    F::Store(b.Y, b1);
    F::Store(b.Z, b2);
    return a0 == b0 && a1 == b1 && a2 == b2;
  }

  // A and B through DoubleBesideMixedAdd against Double(A) and, where it adds,
  // AddVar(B, (x2, y2)); `adds`: whether it should add B itself.
  static void Check(const std::string& name, const J& A, const J& B, const E& x2, const E& y2,
                    bool adds) {
    std::string trace = name;
    trace += ": A = ";
    trace += Text(A);
    trace += ", B = ";
    trace += Text(B);
    SCOPED_TRACE(trace);
    // Working copies, because DoubleBesideMixedAdd updates both points in place.
    J doubled = A, sum = B;
    const bool added = joint_sum::DoubleBesideMixedAdd(doubled, sum, x2, y2);
    EXPECT_EQ(added, adds);
    EXPECT_TRUE(Same(doubled, point_formulas::Double(A))) << "doubled: " << Text(doubled);
    // The affine entry is lifted to Jacobian form with Z = 1; where no addition should happen, the
    // sum must come back as B unchanged.
    const J expected = adds ? point_formulas::AddVar(B, J{x2, y2, F::FromWord(1)}, true) : B;
    EXPECT_TRUE(Same(sum, expected)) << "sum: " << Text(sum) << ", expected " << Text(expected);
  }
};

TYPED_TEST_SUITE(DoubleBesideMixedAddTest, Cases);

TYPED_TEST(DoubleBesideMixedAddTest, EqualsDoubleThenMixedAdd) {
  using F = typename TestFixture::F;
  // Random A, B and entry, where an addition is always expected.
  for (int i = 0; i < 64; ++i) {
    CurvePoint affine{};
    FixedBaseMultiply(test::RandomBelow(test::ToBn(kDomainParameters.n).get()), affine);
    TestFixture::Check("random", TestFixture::RandomPoint(), TestFixture::RandomPoint(),
                       F::Load(affine.x), F::Load(affine.y), true);
  }
}

TYPED_TEST(DoubleBesideMixedAddTest, EdgePoints) {
  using F = typename TestFixture::F;
  using E = typename TestFixture::E;
  using J = typename TestFixture::J;
  CurvePoint P{};
  FixedBaseMultiply(test::RandomBelow(test::ToBn(kDomainParameters.n).get()), P);
  const E x2 = F::Load(P.x), y2 = F::Load(P.y);
  const J A = TestFixture::RandomPoint(), B = TestFixture::RandomPoint();
  // Z = 0 marks the point at infinity in Jacobian form.
  const J infinity{F::FromWord(1), F::FromWord(1), F::Zero()};
  const E z = F::Load(TestFixture::Random());
  // p - 1, formed as 0 - 1 modulo p.
  const E pMinusOne = F::Subtract(F::Zero(), F::FromWord(1));

  // In this case and the next two, B is at infinity, equal to the entry, or equal to its negative;
  // here the fused formula must report that it did not add and must leave B untouched.
  TestFixture::Check("B at infinity", A, infinity, x2, y2, false);
  // The entry itself, with a random Z, so a mixed addition would be a doubling.
  TestFixture::Check("B the entry", A, TestFixture::WithZ(x2, y2, z), x2, y2, false);
  // Negating y gives minus the entry, whose sum with the entry is infinity.
  TestFixture::Check("B minus the entry", A, TestFixture::WithZ(x2, F::Negate(y2), z), x2, y2,
                     false);
  // From here on, only A is special, and the addition of B must still happen alongside A's
  // doubling.
  TestFixture::Check("A at infinity", infinity, B, x2, y2, true);
  TestFixture::Check("A the entry", TestFixture::WithZ(x2, y2, z), B, x2, y2, true);
  TestFixture::Check("A = B", B, B, x2, y2, true);
  // These checks compare the formulas only; points such as this one and the next two need not lie
  // on the curve.
  TestFixture::Check("A with Y = 0", J{x2, F::Zero(), z}, B, x2, y2, true);
  // The largest reduced value in every coordinate, so every step in the field carries or borrows
  // at its top.
  TestFixture::Check("coordinates p - 1", J{pMinusOne, pMinusOne, pMinusOne}, B, pMinusOne,
                     pMinusOne, true);
  TestFixture::Check("coordinates 0 and 1", J{F::Zero(), F::FromWord(1), F::FromWord(1)}, B,
                     F::Zero(), F::FromWord(1), true);
}

#else

// Builds without VELMORA_SPEED_OVER_SIZE have no fused formula, so the test only reports a skip.
TEST(DoubleBesideMixedAdd, OnlyWhereBuilt) {
  GTEST_SKIP() << "skipped: 32-bit targets add the base point's entries after the doublings and "
                  "build no DoubleBesideMixedAdd";
}

#endif

}  // namespace
}  // namespace velmora
