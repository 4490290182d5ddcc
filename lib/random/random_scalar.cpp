#include "lib/random/random_scalar.h"

#include "lib/contract.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/field/u128_constant_time.h"
#include "lib/group/domain_parameters.h"
#include "lib/random/random_pool.h"
#include "primitives/declassify.h"

namespace velmora {

void RandomScalar(U128& out) {
  VELMORA_EXPECTS(ModulusIs(kDomainParameters.n));
  // n > 2^127, so one subtraction reduces any 128-bit value; 0 turns up about once
  // in 2^127 draws, and a draw thrown away tells nothing of the next one.
  do {
    RandomFill(reinterpret_cast<std::uint8_t*>(out.limb), sizeof out.limb);
    ModReduceOnce(out);
  } while (Declassify(U128ZeroMask(out)) != 0);
}

}  // namespace velmora
