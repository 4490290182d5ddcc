#include "lib/contract.h"
#include "lib/reference/modular_arithmetic.h"
#include "lib/reference/reference_scratch.h"
#include "primitives/secure_wipe.h"

// Written over ModMul alone, so both arithmetic paths share it and it is as
// constant-time as their ModMul.

namespace velmora {

void ModInverse(U128& x) {
  VELMORA_EXPECTS(ModulusSelected());
  U128* const power = referenceScratch.inversePowers;  // power[i] = x^i
  power[0] = U128{{1, 0, 0, 0}};
  U128Copy(x, power[1]);
  for (int i = 2; i < 16; ++i) ModMul(power[i - 1], power[1], power[i]);
  // The exponent m - 2 is public.
  U128 exponent;
  std::uint64_t borrow = 2;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = std::uint64_t{activeModulus.modulus.limb[i]} - borrow;
    exponent.limb[i] = static_cast<std::uint32_t>(t);
    borrow = (t >> 32) & 1;
  }
  // The table is read at addresses the public exponent chooses.
  U128Copy(power[exponent.limb[3] >> 28], x);
  for (int nibble = 30; nibble >= 0; --nibble) {
    for (int i = 0; i < 4; ++i) ModMul(x, x, x);
    ModMul(x, power[(exponent.limb[nibble / 8] >> (4 * (nibble % 8))) & 15], x);
  }
  SecureWipe(referenceScratch.inversePowers);
}

}  // namespace velmora
