#include "lib/reference/modular_arithmetic.h"

#include "lib/contract.h"
#include "lib/field/kernel.h"

// As in lib/field/modular_arithmetic.cpp: the contract checked here, the values
// handed to the kernel, the result stored after every input is read.

namespace velmora {

void ModAddWord(const U128& a, std::uint32_t w, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  out = BuildKernel::Add(a, U128{{w, 0, 0, 0}}, activeModulus);
}

void ModSub(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  // Only then is the result a - b mod m: a difference below zero from an
  // unreduced operand is not congruent once m is added.
  VELMORA_EXPECTS(U128CompareVar(a, b) >= 0 || (ModIsReduced(a) && ModIsReduced(b)));
  out = BuildKernel::Subtract(a, b, activeModulus);
}

void ModHalve(U128& x) {
  VELMORA_EXPECTS(ModIsReduced(x));
  x = BuildKernel::Halve(x, activeModulus);
}

void ModReduceWide(const U256& x, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  VELMORA_REQUIRE(!Overlap(out, x.high));
  out = BuildKernel::ReduceWide(x, activeModulus);
}

void ModInverseVar(U128& x) {
  VELMORA_EXPECTS(ModulusSelected());
  x = BuildKernel::InverseVar(x, activeModulus);
}

void U128Multiply(const U128& a, const U128& b, U256& product) {
  // The kernel reads both inputs before product is written.
  product = BuildKernel::FullProduct(a, b);
}

}  // namespace velmora
