// The variable-time inversion against OpenSSL's BN_mod_inverse: for p and n,
// and for moduli of other shapes (a small one, one just below 2^128, one of
// 65 bits), whose limbs the safegcd steps see differently. Edge values (0, 1,
// 2, m - 1, m - 2, powers of two at the edges of the 30- and 62-bit limbs) and
// seeded random ones, on the build's word size.

#include "lib/field/inverse_var.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/group/domain_parameters.h"
#include "tests/bignum_reference.h"

namespace velmora {
namespace {

using test::Bn;
using test::Ctx;
using test::NewBn;
using test::ToBn;
using test::ToU128;

TEST(InverseVar, MatchesBignum) {
  const U128 moduli[] = {
      kDomainParameters.p,
      kDomainParameters.n,
      test::U128FromHex("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF61"),  // 2^128 - 159, prime
      test::U128FromHex("1000000000000000D"),                 // 2^64 + 13, 65 bits
      test::U128FromHex("65"),                                // 101
  };
  for (const U128& modulus : moduli) {
    const Bn m = ToBn(modulus);
    const safegcd::Modulus info = safegcd::MakeModulus(modulus);
    std::vector<U128> values;
    for (const char* hex :
         {"0", "1", "2", "3", "10000000000000000", "40000000000000000000000000000000",
          "3FFFFFFFFFFFFFFF", "4000000000000000", "3FFFFFFF", "40000000", "1000000000000000"}) {
      Bn x = test::BnFromHex(hex);
      BN_mod(x.get(), x.get(), m.get(), Ctx());
      values.push_back(ToU128(x.get()));
    }
    for (int k : {1, 2}) {
      Bn x = NewBn();
      BN_sub(x.get(), m.get(), test::BnFromHex(k == 1 ? "1" : "2").get());
      values.push_back(ToU128(x.get()));
    }
    for (int i = 0; i < 2000; ++i) values.push_back(test::RandomBelow(m.get()));
    Bn expected = NewBn();
    for (const U128& x : values) {
      const U128 inverse = InverseVar(x, info);
      if (BN_is_zero(ToBn(x).get())) {
        ASSERT_EQ(inverse, U128{}) << "0 mod " << test::Hex(modulus);
        continue;
      }
      ASSERT_NE(BN_mod_inverse(expected.get(), ToBn(x).get(), m.get(), Ctx()), nullptr);
      ASSERT_EQ(inverse, ToU128(expected.get()))
          << test::Hex(x) << "^-1 mod " << test::Hex(modulus);
    }
  }
}

}  // namespace
}  // namespace velmora
