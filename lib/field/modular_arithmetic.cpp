#include "lib/field/modular_arithmetic.h"

#include "lib/contract.h"
#include "lib/field/kernel.h"

// Each routine checks its contract here, once for every kernel, then hands the
// values to the kernel; its result is stored only after every input is read,
// so outputs may alias inputs wherever the contracts allow it.

namespace velmora {

void SelectModulus(const U128& modulus) {
  // The wide kernel keeps only the complement's low word, and both bound their
  // folds by c < 2^64: another modulus would give wrong results silently.
  VELMORA_REQUIRE(ModulusShapeIsValid(modulus));
  activeModulus = MakeModulus(modulus);
}

void ModReduceOnce(U128& x) {
  VELMORA_EXPECTS(ModulusSelected());
  x = BuildKernel::ReduceOnce(x, activeModulus);
}

void ModAdd(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  out = BuildKernel::Add(a, b, activeModulus);
}

void ModMul(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  out = BuildKernel::Multiply(a, b, activeModulus);
}

void DigestToScalar(std::span<const std::uint8_t, 20> digest, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  // Word i is digest bytes 4i..4i+3, big-endian; word 0 is the most significant.
  const auto word = [&digest](int i) {
    return std::uint32_t{digest[4 * i]} << 24 | std::uint32_t{digest[4 * i + 1]} << 16 |
           std::uint32_t{digest[4 * i + 2]} << 8 | std::uint32_t{digest[4 * i + 3]};
  };
  const U256 wide{{{word(4), word(3), word(2), word(1)}}, {{word(0), 0, 0, 0}}};
  out = BuildKernel::ReduceWide(wide, activeModulus);
}

}  // namespace velmora
