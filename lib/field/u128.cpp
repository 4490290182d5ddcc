#include "lib/field/u128.h"

#include "lib/field/kernel.h"

namespace velmora {

void U128Multiply(const U128& a, const U128& b, U256& product) {
  // The kernel reads both inputs before product is written.
  product = BuildKernel::FullProduct(a, b);
}

}  // namespace velmora
