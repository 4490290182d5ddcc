#include "lib/u128.h"

#include "primitives/secure_wipe.h"

namespace velmora {
namespace {

// Column accumulator of the product scan, kept carry-save: the low and the
// high 32-bit halves of the partial products are summed apart, so adding a
// product needs no carry test. A column has at most four products, so each sum
// stays below 2^34; together with the carry they make the 96-bit column sum.
struct Accumulator {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

inline void MultiplyAdd(Accumulator& acc, std::uint32_t x, std::uint32_t y) {
  const std::uint64_t partial = std::uint64_t{x} * y;
  acc.low += partial & 0xffffffff;
  acc.high += partial >> 32;
}

// Returns the column's low word and leaves the carry into the next column.
inline std::uint32_t Emit(Accumulator& acc) {
  const auto word = static_cast<std::uint32_t>(acc.low);
  acc.low = (acc.low >> 32) + acc.high;
  acc.high = 0;
  return word;
}

}  // namespace

void U128Multiply(const U128& a, const U128& b, U256& product) {
  // Every input limb is read here, before anything is written to product.
  const std::uint32_t a0 = a.limb[0], a1 = a.limb[1], a2 = a.limb[2], a3 = a.limb[3];
  const std::uint32_t b0 = b.limb[0], b1 = b.limb[1], b2 = b.limb[2], b3 = b.limb[3];
  std::uint32_t* low = limbScratch.lowLimbs;
  Accumulator acc;

  MultiplyAdd(acc, a0, b0);
  low[0] = Emit(acc);
  MultiplyAdd(acc, a0, b1);
  MultiplyAdd(acc, a1, b0);
  low[1] = Emit(acc);
  MultiplyAdd(acc, a0, b2);
  MultiplyAdd(acc, a1, b1);
  MultiplyAdd(acc, a2, b0);
  low[2] = Emit(acc);
  MultiplyAdd(acc, a0, b3);
  MultiplyAdd(acc, a1, b2);
  MultiplyAdd(acc, a2, b1);
  MultiplyAdd(acc, a3, b0);
  low[3] = Emit(acc);
  MultiplyAdd(acc, a1, b3);
  MultiplyAdd(acc, a2, b2);
  MultiplyAdd(acc, a3, b1);
  low[4] = Emit(acc);
  MultiplyAdd(acc, a2, b3);
  MultiplyAdd(acc, a3, b2);
  const std::uint32_t limb5 = Emit(acc);
  MultiplyAdd(acc, a3, b3);
  const std::uint32_t limb6 = Emit(acc);
  const auto limb7 = static_cast<std::uint32_t>(acc.low);

  product.high.limb[3] = limb7;
  product.high.limb[2] = limb6;
  product.high.limb[1] = limb5;
  product.high.limb[0] = low[4];
  product.low.limb[3] = low[3];
  product.low.limb[2] = low[2];
  product.low.limb[1] = low[1];
  product.low.limb[0] = low[0];
  SecureWipe(limbScratch.lowLimbs);
}

}  // namespace velmora
