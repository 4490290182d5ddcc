// In builds that check contracts (the sanitizer builds), a routine called
// against its contract stops the program and names the broken condition;
// elsewhere the checks are compiled out and these cases are skipped.

#include "lib/contract.h"

#include <gtest/gtest.h>

#include <functional>

#include "lib/curve.h"
#include "lib/domain_parameters.h"
#include "lib/modular_arithmetic.h"
#include "lib/random_scalar.h"
#include "lib/scalar_multiply.h"

namespace velmora {
namespace {

struct BrokenContract {
  const char* name;
  std::function<void()> call;
};

const BrokenContract kBroken[] = {
    {"even modulus",
     [] {
       SelectModulus(U128{{2, 0, 0xffffffff, 0xffffffff}});
     }},
    {"modulus with a zero in its upper 64 bits",
     [] {
       SelectModulus(U128{{1, 0, 0, 1}});
     }},
    {"ModHalve of an unreduced value",
     [] {
       SelectFieldModulus();
       U128 x = kDomainParameters.p;
       ModHalve(x);
     }},
    {"ModReduceWide into the upper half of its input",
     [] {
       SelectFieldModulus();
       U256 x{};
       ModReduceWide(x, x.high);
     }},
    {"JacobianAdd with A and B one record",
     [] {
       SelectFieldModulus();
       JacobianPoint A{};
       JacobianAdd(A, A);
     }},
    {"ScalarMultiply with n active",
     [] {
       SelectOrderModulus();
       CurvePoint out{};
       ScalarMultiply(U128{{1, 0, 0, 0}}, kDomainParameters.G, out);
     }},
    {"PointAdd with n active",
     [] {
       SelectOrderModulus();
       CurvePoint Q = kDomainParameters.G;
       PointAdd(kDomainParameters.G, Q);
     }},
    {"RandomScalar with p active",
     [] {
       SelectFieldModulus();
       U128 k{};
       RandomScalar(k);
     }},
};

TEST(Contract, BrokenContractsStopTheProgram) {
#if !defined(VELMORA_CHECK_CONTRACTS)
  GTEST_SKIP() << "contracts are checked only in the sanitizer builds";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const BrokenContract& c : kBroken) {
    EXPECT_DEATH(c.call(), "contract broken") << c.name;
  }
}

}  // namespace
}  // namespace velmora
