#include "lib/u128.h"
#include "lib/u128_words.h"

namespace velmora {

void U128Multiply(const U128& a, const U128& b, U256& product) {
  // Both inputs are in registers before product is written, so any overlap is fine.
  const words::Product p = words::Multiply(words::Load(a), words::Load(b));
  words::Store(p.low, product.low);
  words::Store(p.high, product.high);
}

}  // namespace velmora
