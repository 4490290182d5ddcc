// The point routines against a plain affine reference written with OpenSSL's
// BIGNUM (textbook chord-and-tangent formulas, left-to-right double-and-add),
// on the curve of kDomainParameters and, for the general doubling path, on a
// curve whose a is not -3.

#include "lib/reference/curve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/field/modular_arithmetic.h"
#include "lib/group/domain_parameters.h"
#include "lib/reference/modular_arithmetic.h"
#include "lib/reference/scalar_multiply_var.h"
#include "tests/bignum_reference.h"
#include "tests/workspace_scratch.h"

namespace velmora {
namespace {

using test::Bn;
using test::Ctx;
using test::Hex;
using test::NewBn;
using test::ScratchIsClear;
using test::ToBn;
using test::ToU128;

// A default-constructed AffinePoint is the point at infinity, which Multiply uses as its starting
// value; x and y carry meaning only once infinity is false.
struct AffinePoint {
  bool infinity = true;
  U128 x{}, y{};
};

// y^2 = x^3 + a*x + b over GF(p); b never enters the formulas.
class ReferenceCurve {
 public:
  // BN_nnmod brings a into [0, p) for whichever modulus the curve is built on, so the doubling
  // slope adds a reduced coefficient both over the field prime and over GF(n).
  ReferenceCurve(const U128& p, const U128& a) : p_(ToBn(p)), a_(NewBn()) {
    BN_nnmod(a_.get(), ToBn(a).get(), p_.get(), Ctx());
  }

  const BIGNUM* p() const { return p_.get(); }

  // The negation is (x, p - y) reduced mod p, so a point with y = 0 maps to itself and infinity is
  // returned unchanged.
  AffinePoint Negate(const AffinePoint& P) const {
    if (P.infinity) return P;
    const Bn y = NewBn();
    BN_mod_sub(y.get(), p_.get(), ToBn(P.y).get(), p_.get(), Ctx());
    return {false, P.x, ToU128(y.get())};
  }

  // Equal x with equal y means P = Q, which goes to the tangent formula; equal x with different y
  // means Q = -P, whose sum is infinity. Otherwise the chord slope (y2 - y1) / (x2 - x1) is used,
  // and x2 - x1 is then nonzero, so the inverse exists.
  AffinePoint Add(const AffinePoint& P, const AffinePoint& Q) const {
    if (P.infinity) return Q;
    if (Q.infinity) return P;
    const Bn x1 = ToBn(P.x), y1 = ToBn(P.y), x2 = ToBn(Q.x), y2 = ToBn(Q.y);
    if (BN_cmp(x1.get(), x2.get()) == 0) {
      return BN_cmp(y1.get(), y2.get()) == 0 ? Double(P) : AffinePoint{};
    }
    const Bn num = NewBn(), den = NewBn(), lambda = NewBn();
    BN_mod_sub(num.get(), y2.get(), y1.get(), p_.get(), Ctx());
    BN_mod_sub(den.get(), x2.get(), x1.get(), p_.get(), Ctx());
    BN_mod_inverse(den.get(), den.get(), p_.get(), Ctx());
    BN_mod_mul(lambda.get(), num.get(), den.get(), p_.get(), Ctx());
    return Finish(lambda.get(), x1.get(), x2.get(), y1.get());
  }

  // The tangent slope is (3x^2 + a) / (2y); y = 0 gives a vertical tangent, so the result is
  // infinity before any inverse of zero is tried.
  AffinePoint Double(const AffinePoint& P) const {
    if (P.infinity || U128IsZero(P.y)) return {};
    const Bn x = ToBn(P.x), y = ToBn(P.y);
    const Bn num = NewBn(), den = NewBn(), lambda = NewBn();
    BN_mod_sqr(num.get(), x.get(), p_.get(), Ctx());
    // BN_mul_word can leave num as large as 3(p - 1); the BN_mod_add that follows reduces the sum
    // mod p.
    BN_mul_word(num.get(), 3);
    BN_mod_add(num.get(), num.get(), a_.get(), p_.get(), Ctx());
    BN_mod_lshift1(den.get(), y.get(), p_.get(), Ctx());
    BN_mod_inverse(den.get(), den.get(), p_.get(), Ctx());
    BN_mod_mul(lambda.get(), num.get(), den.get(), p_.get(), Ctx());
    return Finish(lambda.get(), x.get(), x.get(), y.get());
  }

  // This is left-to-right double-and-add over every bit of k with no reduction mod n, so scalars
  // at or above n are multiplied whole. For k = 5 (binary 101): R = P, then 2P, then 4P + P = 5P.
  // k = 0 runs no rounds and returns infinity.
  AffinePoint Multiply(const U128& k, const AffinePoint& P) const {
    AffinePoint R;
    const Bn scalar = ToBn(k);
    for (int i = BN_num_bits(scalar.get()) - 1; i >= 0; --i) {
      R = Double(R);
      if (BN_is_bit_set(scalar.get(), i)) R = Add(P, R);
    }
    return R;
  }

  // (x, y) -> (x*Z^2, y*Z^3, Z).
  JacobianPoint ToJacobianWith(const AffinePoint& P, const U128& z) const {
    // Infinity gets Z = 0, the mark FromJacobian reads as infinity; its X and Y come from the
    // default zero coordinates.
    const Bn Z = ToBn(z), z2 = NewBn(), z3 = NewBn(), X = NewBn(), Y = NewBn();
    BN_mod_sqr(z2.get(), Z.get(), p_.get(), Ctx());
    BN_mod_mul(z3.get(), z2.get(), Z.get(), p_.get(), Ctx());
    BN_mod_mul(X.get(), ToBn(P.x).get(), z2.get(), p_.get(), Ctx());
    BN_mod_mul(Y.get(), ToBn(P.y).get(), z3.get(), p_.get(), Ctx());
    return {ToU128(X.get()), ToU128(Y.get()), P.infinity ? U128{} : z};
  }

  // Z = 0 reads as infinity; otherwise x = X / Z^2 and y = Y / Z^3, with one inverse of Z.
  AffinePoint FromJacobian(const JacobianPoint& J) const {
    if (U128IsZero(J.Z)) return {};
    const Bn zi = ToBn(J.Z), zi2 = NewBn(), zi3 = NewBn(), x = NewBn(), y = NewBn();
    BN_mod_inverse(zi.get(), zi.get(), p_.get(), Ctx());
    BN_mod_sqr(zi2.get(), zi.get(), p_.get(), Ctx());
    BN_mod_mul(zi3.get(), zi2.get(), zi.get(), p_.get(), Ctx());
    BN_mod_mul(x.get(), ToBn(J.X).get(), zi2.get(), p_.get(), Ctx());
    BN_mod_mul(y.get(), ToBn(J.Y).get(), zi3.get(), p_.get(), Ctx());
    return {false, ToU128(x.get()), ToU128(y.get())};
  }

 private:
  // x3 = lambda^2 - x1 - x2, y3 = lambda*(x1 - x3) - y1.
  AffinePoint Finish(const BIGNUM* lambda, const BIGNUM* x1, const BIGNUM* x2,
                     const BIGNUM* y1) const {
    // Add and Double share this step; for doubling, x1 and x2 are the same value. Each modular
    // subtraction keeps the coordinates in [0, p).
    const Bn x3 = NewBn(), y3 = NewBn();
    BN_mod_sqr(x3.get(), lambda, p_.get(), Ctx());
    BN_mod_sub(x3.get(), x3.get(), x1, p_.get(), Ctx());
    BN_mod_sub(x3.get(), x3.get(), x2, p_.get(), Ctx());
    BN_mod_sub(y3.get(), x1, x3.get(), p_.get(), Ctx());
    BN_mod_mul(y3.get(), y3.get(), lambda, p_.get(), Ctx());
    BN_mod_sub(y3.get(), y3.get(), y1, p_.get(), Ctx());
    return {false, ToU128(x3.get()), ToU128(y3.get())};
  }

  // Both hold BIGNUMs owned through Bn, with a_ already reduced mod p_.
  Bn p_, a_;
};

std::string Describe(const AffinePoint& P) {
  if (P.infinity) return "infinity";
  std::string text = "(";
  text.append(Hex(P.x)).append(", ").append(Hex(P.y)).append(")");
  return text;
}

// Infinity maps to the value-initialized CurvePoint, whose flag of 0 is what Same reads as
// infinity.
CurvePoint ToCurvePoint(const AffinePoint& P) {
  return P.infinity ? CurvePoint{} : CurvePoint{1, P.x, P.y};
}

// A finite result must carry flag 1 and the reference's coordinates; the
// workspace scratch must be clear again.
::testing::AssertionResult Same(const CurvePoint& got, const AffinePoint& want) {
  // For an expected infinity only the flag is compared, so a routine may leave any coordinates
  // behind it.
  const bool same =
      want.infinity ? got.flag == 0 : got.flag == 1 && got.x == want.x && got.y == want.y;
  if (!same) {
    return ::testing::AssertionFailure()
           << "got " << (got.flag == 0 ? "infinity" : Describe({false, got.x, got.y})) << " (flag "
           << got.flag << "), expected " << Describe(want);
  }
  // A correct point still fails when the workspace scratch was not cleared afterwards.
  return ScratchIsClear();
}

class Curve : public ::testing::Test {
 protected:
  // The modular routines act on whichever modulus was selected last. Selecting the field prime
  // before each test undoes JacobianDoubleGeneralCoefficient's switch to n.
  void SetUp() override { SelectFieldModulus(); }

  // n - 1, n and so on as U128.
  static U128 OrderPlus(long delta) {
    // For example, OrderPlus(-1) is n - 1 and OrderPlus(1) is n + 1; delta = 0 returns n itself.
    const Bn r = ToBn(kDomainParameters.n);
    if (delta < 0) BN_sub_word(r.get(), static_cast<BN_ULONG>(-delta));
    if (delta > 0) BN_add_word(r.get(), static_cast<BN_ULONG>(delta));
    return ToU128(r.get());
  }

  U128 RandomScalar() const { return test::RandomBelow(ToBn(kDomainParameters.n).get()); }
  // Retries on zero because a Jacobian Z of 0 would stand for infinity rather than the point
  // given.
  U128 RandomNonzeroField() const {
    for (;;) {
      const U128 z = test::RandomBelow(reference_.p());
      if (!U128IsZero(z)) return z;
    }
  }
  // Expected points come from the reference alone, so no expectation rests on the code being
  // tested.
  AffinePoint RandomPoint() const { return reference_.Multiply(RandomScalar(), generator_); }

  const ReferenceCurve reference_{kDomainParameters.p, kDomainParameters.a};
  const AffinePoint generator_{false, kDomainParameters.G.x, kDomainParameters.G.y};
};

TEST_F(Curve, ScalarMultiplyMatchesDoubleAndAdd) {
  // A point whose x is below 2^64 - 23 can be given with x + p, an unreduced
  // coordinate that ScalarMultiplyVar must take modulo p.
  AffinePoint small_x;
  // Tries x = 1, 2, ... until x^3 + a*x + b, computed as (x^2 + a)*x + b, is a nonzero square mod
  // p, which is Kronecker symbol 1; BN_mod_sqrt then gives one of its two roots.
  const Bn x = NewBn(), rhs = NewBn(), y = NewBn();
  for (BN_ULONG candidate = 1;; ++candidate) {
    BN_set_word(x.get(), candidate);
    BN_mod_sqr(rhs.get(), x.get(), reference_.p(), Ctx());
    BN_mod_add(rhs.get(), rhs.get(), ToBn(kDomainParameters.a).get(), reference_.p(), Ctx());
    BN_mod_mul(rhs.get(), rhs.get(), x.get(), reference_.p(), Ctx());
    BN_mod_add(rhs.get(), rhs.get(), ToBn(kDomainParameters.b).get(), reference_.p(), Ctx());
    if (BN_kronecker(rhs.get(), reference_.p(), Ctx()) == 1) break;
  }
  BN_mod_sqrt(y.get(), rhs.get(), reference_.p(), Ctx());
  small_x = {false, ToU128(x.get()), ToU128(y.get())};
  const Bn unreduced = NewBn();
  // Adding p keeps the same residue. The search stops at a small x, so x + p still has to fit in a
  // U128 for the conversion below.
  BN_add(unreduced.get(), x.get(), reference_.p());

  struct Base {
    const char* name;
    AffinePoint value;  // the point
    CurvePoint given;   // as handed to ScalarMultiplyVar
  };
  const AffinePoint random_point = RandomPoint();
  // The infinity base carries flag 0 with arbitrary coordinates, which must be ignored. The "x +
  // p" base hands in the unreduced x.
  const Base bases[] = {
      {"G", generator_, kDomainParameters.G},
      {"random point", random_point, ToCurvePoint(random_point)},
      {"infinity", {}, CurvePoint{0, {{1, 2, 3, 4}}, {{5, 6, 7, 8}}}},
      {"x + p", small_x, {1, ToU128(unreduced.get()), small_x.y}},
  };

  // Limb 0 is least significant. The list covers 0 to 3, n - 1, n and n + 1, all ones, 2^64 - 1 in
  // the low two limbs, and 2^127 alone in the top limb.
  std::vector<U128> scalars = {{},
                               {{1, 0, 0, 0}},
                               {{2, 0, 0, 0}},
                               {{3, 0, 0, 0}},
                               OrderPlus(-1),
                               OrderPlus(0),
                               OrderPlus(1),
                               {{~0u, ~0u, ~0u, ~0u}},
                               {{~0u, ~0u, 0, 0}},
                               {{0, 0, 0, 0x80000000}}};
  for (int i = 0; i < 24; ++i) scalars.push_back(RandomScalar());
  for (int i = 0; i < 8; ++i) scalars.push_back(test::RandomU128());  // often above n

  for (const Base& base : bases) {
    for (const U128& k : scalars) {
      SCOPED_TRACE(std::string(base.name) + ", k = " + Hex(k));
      const AffinePoint expected = reference_.Multiply(k, base.value);
      CurvePoint out{};
      // Each scalar is run twice: once into a separate record, then with the input and output as
      // one record.
      ScalarMultiplyVar(k, base.given, out);
      ASSERT_TRUE(Same(out, expected));
      CurvePoint in_place = base.given;
      ScalarMultiplyVar(k, in_place, in_place);
      ASSERT_TRUE(Same(in_place, expected)) << "out is P";
    }
  }
}

TEST_F(Curve, SumOfMultiplesIsMultipleOfSum) {
  // k1*G + k2*G with PointAddVar equals ((k1 + k2) mod n)*G; the pairs reach
  // every branch of PointAddVar.
  const U128 k = RandomScalar();
  // negated = n - k, so k2*G = -(k1*G) and the sum is infinity. If k happens to be 0, both scalars
  // reduce to infinity.
  const Bn negated = ToBn(kDomainParameters.n);
  BN_sub(negated.get(), negated.get(), ToBn(k).get());
  struct Pair {
    const char* name;
    U128 k1, k2;
  };
  std::vector<Pair> pairs = {
      {"k2 = n - k1: P = -Q", k, ToU128(negated.get())},
      {"k1 = k2: P = Q", k, k},
      {"k1 = 0: P at infinity", {}, k},
      {"k2 = 0: Q at infinity", k, {}},
      {"both at infinity", {}, {}},
      {"k1 = 1, k2 = n - 1", {{1, 0, 0, 0}}, OrderPlus(-1)},
  };
  for (int i = 0; i < 24; ++i) pairs.push_back({"random", RandomScalar(), RandomScalar()});

  for (const Pair& pair : pairs) {
    SCOPED_TRACE(std::string(pair.name) + ": k1 = " + Hex(pair.k1) + ", k2 = " + Hex(pair.k2));
    const Bn sum = NewBn();
    // The expected scalar is (k1 + k2) mod n, matching n*G = O.
    BN_mod_add(sum.get(), ToBn(pair.k1).get(), ToBn(pair.k2).get(), ToBn(kDomainParameters.n).get(),
               Ctx());
    const AffinePoint expected = reference_.Multiply(ToU128(sum.get()), generator_);
    CurvePoint P, Q;
    ScalarMultiplyVar(pair.k1, kDomainParameters.G, P);
    ScalarMultiplyVar(pair.k2, kDomainParameters.G, Q);
    // PointAddVar leaves P + Q in its second argument, which Same then checks.
    PointAddVar(P, Q);
    ASSERT_TRUE(Same(Q, expected));
  }
}

TEST_F(Curve, PointAddAndDoubleEdges) {
  const AffinePoint a = RandomPoint(), b = RandomPoint();
  struct Case {
    const char* name;
    AffinePoint P, Q;
  };
  const Case cases[] = {
      {"P at infinity", {}, a}, {"Q at infinity", a, {}},
      {"P = Q", a, a},          {"P = -Q", a, reference_.Negate(a)},
      {"distinct", a, b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurvePoint Q = ToCurvePoint(c.Q);
    // The first argument is a temporary, so it is only read; the sum lands in Q.
    PointAddVar(ToCurvePoint(c.P), Q);
    ASSERT_TRUE(Same(Q, reference_.Add(c.P, c.Q)));
  }
  CurvePoint same = ToCurvePoint(a);
  // Both arguments name one record, which must give the doubling, as in the P = Q branch.
  PointAddVar(same, same);
  EXPECT_TRUE(Same(same, reference_.Double(a))) << "P is Q";

  // Doubling: a point of order 2 (y = 0; none lies on this curve, but the
  // routine decides on y alone), infinity, and in place.
  CurvePoint Q{1, {{9, 9, 9, 9}}, {{9, 9, 9, 9}}};
  // Q starts as a finite point with junk coordinates, so the infinity result has to clear its
  // flag.
  PointDoubleVar(CurvePoint{1, a.x, {}}, Q);
  EXPECT_TRUE(Same(Q, {})) << "y = 0";
  // The assignment first makes Q the finite point a, so doubling infinity must overwrite a finite
  // record.
  PointDoubleVar(CurvePoint{}, Q = ToCurvePoint(a));
  EXPECT_TRUE(Same(Q, {})) << "infinity";
  Q = ToCurvePoint(a);
  PointDoubleVar(Q, Q);
  EXPECT_TRUE(Same(Q, reference_.Double(a))) << "in place";
}

TEST_F(Curve, JacobianAddMatchesAffineAddition) {
  for (int i = 0; i < 16; ++i) {
    const AffinePoint a = RandomPoint(), b = RandomPoint();
    const U128 za = RandomNonzeroField(), zb = RandomNonzeroField();
    const U128 one{{1, 0, 0, 0}};
    struct Case {
      const char* name;
      JacobianPoint A, B;
      AffinePoint expected;
    };
    // The two "same point" cases give one affine point under different Z values; the sum has to
    // detect this and double. For A = -B, infinity is read back through FromJacobian's Z = 0 test.
    const Case cases[] = {
        {"A with Z = 1", reference_.ToJacobianWith(a, one), reference_.ToJacobianWith(b, zb),
         reference_.Add(a, b)},
        {"general Z", reference_.ToJacobianWith(a, za), reference_.ToJacobianWith(b, zb),
         reference_.Add(a, b)},
        {"same point, other Z", reference_.ToJacobianWith(a, za), reference_.ToJacobianWith(a, zb),
         reference_.Double(a)},
        {"same point, Z = 1", reference_.ToJacobianWith(a, one), reference_.ToJacobianWith(a, zb),
         reference_.Double(a)},
        {"A = -B",
         reference_.ToJacobianWith(a, za),
         reference_.ToJacobianWith(reference_.Negate(a), zb),
         {}},
        {"A at infinity", reference_.ToJacobianWith({}, za), reference_.ToJacobianWith(b, zb), b},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ": " + Describe(a) + " + " + Describe(b));
      JacobianPoint B = c.B;
      JacobianAddVar(c.A, B);
      const AffinePoint got = reference_.FromJacobian(B);
      ASSERT_EQ(got.infinity, c.expected.infinity);
      if (!got.infinity) {
        ASSERT_EQ(got.x, c.expected.x);
        ASSERT_EQ(got.y, c.expected.y);
      }
      ASSERT_TRUE(ScratchIsClear());
    }
    // B at infinity takes A whole, Z included.
    const JacobianPoint A = reference_.ToJacobianWith(a, za);
    // Z = 0 marks B as infinity, while its X and Y are arbitrary values that must be replaced.
    JacobianPoint B{{{1, 2, 3, 4}}, {{5, 6, 7, 8}}, {}};
    JacobianAddVar(A, B);
    // An exact match of all three coordinates, not an equal affine point, is required.
    ASSERT_TRUE(B.X == A.X && B.Y == A.Y && B.Z == A.Z);
  }
}

// JacobianDoubleVar, separately and in place, must give the reference's doubling
// after conversion, and agree with PointDoubleVar.
void CheckJacobianDouble(const ReferenceCurve& reference, const AffinePoint& a, const U128& z) {
  const AffinePoint expected = reference.Double(a);
  const JacobianPoint A = reference.ToJacobianWith(a, z);
  // Scratch is checked only after the separate-record call, since the in-place call follows with
  // no check of its own.
  JacobianPoint B{};
  JacobianDoubleVar(A, B);
  ASSERT_TRUE(ScratchIsClear());
  JacobianPoint in_place = A;
  JacobianDoubleVar(in_place, in_place);
  CurvePoint affine{}, affine_in_place{}, doubled{};
  ToAffineVar(B, affine);
  ToAffineVar(in_place, affine_in_place);
  // The affine doubling of the same point serves as a third result to agree with.
  PointDoubleVar(ToCurvePoint(a), doubled);
  SCOPED_TRACE(Describe(a) + ", Z = " + Hex(z));
  ASSERT_TRUE(Same(affine, expected)) << "separate record";
  ASSERT_TRUE(Same(affine_in_place, expected)) << "in place";
  ASSERT_TRUE(Same(doubled, expected)) << "PointDoubleVar";
}

TEST_F(Curve, JacobianDoubleMatchesAffineDoubling) {
  for (int i = 0; i < 32; ++i) CheckJacobianDouble(reference_, RandomPoint(), RandomNonzeroField());
  // Order 2 (y = 0) and infinity both give Z = 0.
  for (const JacobianPoint& A : {JacobianPoint{{{7, 0, 0, 0}}, {}, {{3, 0, 0, 0}}},
                                 JacobianPoint{{{7, 0, 0, 0}}, {{5, 0, 0, 0}}, {}}}) {
    // B starts with a nonzero Z, so the zero the doubling writes is visible.
    JacobianPoint B{{{1, 1, 1, 1}}, {{1, 1, 1, 1}}, {{1, 1, 1, 1}}};
    JacobianDoubleVar(A, B);
    EXPECT_TRUE(U128IsZero(B.Z));
  }
}

TEST_F(Curve, JacobianDoubleGeneralCoefficient) {
  // Over GF(n) the curve's a is no longer -3, so JacobianDoubleVar takes its
  // general path; PointDoubleVar and the reference use that a too. b does not
  // enter doubling: a random (x, y) lies on the curve with b = y^2 - x^3 - a*x.
  SelectOrderModulus();
  // ModAddWord works under the modulus just selected, so a + 3 is taken mod n, and a nonzero
  // result shows a is not -3 there.
  U128 a_plus_3;
  ModAddWord(kDomainParameters.a, 3, a_plus_3);
  ASSERT_FALSE(U128IsZero(a_plus_3));
  const ReferenceCurve reference(kDomainParameters.n, kDomainParameters.a);
  for (int i = 0; i < 32; ++i) {
    // Any (x, y) below n lies on some curve with this a, because b never enters doubling.
    const AffinePoint a{false, RandomScalar(), RandomScalar()};
    CheckJacobianDouble(reference, a, RandomScalar());
  }
}

}  // namespace
}  // namespace velmora
