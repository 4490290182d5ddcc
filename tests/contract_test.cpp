// A routine called against its contract stops the program and names the
// broken condition: in every build for the few checks that cost next to
// nothing, and in the builds that check contracts (the sanitizer builds) for
// the rest, which elsewhere are compiled out and skipped here.

#include "lib/contract.h"

#include <gtest/gtest.h>

#include <functional>

#include "lib/field/fixed_field.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/group/domain_parameters.h"
#include "lib/random/random_scalar.h"
#include "lib/reference/curve.h"
#include "lib/reference/modular_arithmetic.h"
#include "lib/reference/projective_point.h"
#include "lib/reference/scalar_multiply_var.h"

namespace velmora {
namespace {

struct BrokenContract {
  const char* name;
  std::function<void()> call;
  const char* message = "contract broken";  // what the program must print
};

// Checked in every build.
const BrokenContract kAlwaysChecked[] = {
    {"even modulus",
     [] {
       SelectModulus(U128{{2, 0, 0xffffffff, 0xffffffff}});
     }},
    {"modulus with a zero in its upper 64 bits",
     [] {
       SelectModulus(U128{{1, 0, 0, 1}});
     }},
    // The complement 2^64 + 2^32 - 1 has 65 bits; the wide kernel keeps 64.
    {"modulus just below 2^128 - 2^64",
     [] {
       SelectModulus(U128{{1, 0, 0xfffffffe, 0xffffffff}});
     }},
    {"ModReduceWide into the upper half of its input",
     [] {
       SelectFieldModulus();
       U256 x{};
       ModReduceWide(x, x.high);
     }},
};

// Checked in the sanitizer builds.
const BrokenContract kBroken[] = {
    {"ModHalve of an unreduced value",
     [] {
       SelectFieldModulus();
       U128 x = kDomainParameters.p;
       ModHalve(x);
     }},
    {"ModSub of a value below an unreduced one",
     [] {
       SelectFieldModulus();
       const U128 pPlus5{{kDomainParameters.p.limb[0] + 5, 0, 0xffffffff, 0xffffffff}};
       U128 out{};
       ModSub(U128{{1, 0, 0, 0}}, pPlus5, out);
     }},
    {"ProjectiveAddAffine with y = p",
     [] {
       SelectFieldModulus();
       const ProjectivePoint A{{}, {{1, 0, 0, 0}}, {}};
       ProjectivePoint out{};
       ProjectiveAddAffine(A, kDomainParameters.G.x, kDomainParameters.p, out);
     }},
    {"JacobianAddVar with A and B one record",
     [] {
       SelectFieldModulus();
       JacobianPoint A{};
       JacobianAddVar(A, A);
     }},
    {"ScalarMultiplyVar with n active",
     [] {
       SelectOrderModulus();
       CurvePoint out{};
       ScalarMultiplyVar(U128{{1, 0, 0, 0}}, kDomainParameters.G, out);
     }},
    {"PointAddVar with n active",
     [] {
       SelectOrderModulus();
       CurvePoint Q = kDomainParameters.G;
       PointAddVar(kDomainParameters.G, Q);
     }},
    // The fixed field's bounds (lib/field/fixed_field.h), carried beside each
    // element: a loose value where a reduced one is wanted.
    {"Field::Add of a loose product",
     [] {
       using F = PrimeField;
       const F::Element loose = F::MultiplyLoose(F::FromWord(3), F::FromWord(5));
       static_cast<void>(F::Add(loose, F::FromWord(1)));
     },
     "contract broken: e.bound <= most"},
    {"Field::Subtract of a loose sum",
     [] {
       using F = OrderField;
       const F::Element loose = F::AddLoose(F::FromWord(3), F::FromWord(5));
       static_cast<void>(F::Subtract(F::FromWord(1), loose));
     },
     "contract broken: e.bound <= most"},
    {"Field::IsZero of a loose square",
     [] {
       using F = PrimeField;
       static_cast<void>(F::IsZero(F::SquareLoose(F::FromWord(7))));
     },
     "contract broken: e.bound <= most"},
    {"Field::TripleLoose of a value at or above m",
     [] {
       using F = PrimeField;
       static_cast<void>(F::TripleLoose(F::Load(U128{{~0u, ~0u, ~0u, ~0u}})));
     },
     "contract broken: e.bound <= most"},
    {"RandomScalar with p active",
     [] {
       SelectFieldModulus();
       U128 k{};
       RandomScalar(k);
     }},
};

TEST(Contract, CheapContractsStopTheProgramInEveryBuild) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const BrokenContract& c : kAlwaysChecked) {
    EXPECT_DEATH(c.call(), "contract broken") << c.name;
  }
}

TEST(Contract, BrokenContractsStopTheProgram) {
#if !defined(VELMORA_CHECK_CONTRACTS)
  GTEST_SKIP() << "contracts are checked only in the sanitizer builds";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const BrokenContract& c : kBroken) {
    EXPECT_DEATH(c.call(), c.message) << c.name;
  }
}

}  // namespace
}  // namespace velmora
