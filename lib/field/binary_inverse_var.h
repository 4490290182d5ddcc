#pragma once

namespace velmora {

// x^-1 mod m by the binary extended Euclid, written once for every kernel:
// `ops` brings the kernel's value type, the modulus and the steps. Throughout
// x1 * x = u and x2 * x = v (mod m). u = v ends the loop at gcd(x, m), which is
// 1 unless m divides x, and then x2 is still 0; u reaches 0 only when x is 0.
// So 0 and m give 0, and the result is reduced even for an unreduced x (which
// any 128-bit value below 2m is). The subtractions on u and v never borrow.
// Variable time: for public values only.
template <typename Ops>
constexpr typename Ops::Value BinaryInverseVar(const Ops& ops, typename Ops::Value x) {
  typename Ops::Value u = x, v = ops.ModulusValue(), x1 = ops.One(), x2 = ops.Zero();
  while (!ops.IsZero(u)) {
    while (ops.IsEven(u)) {
      u = ops.Half(u);
      x1 = ops.HalveModulo(x1);
    }
    while (ops.IsEven(v)) {
      v = ops.Half(v);
      x2 = ops.HalveModulo(x2);
    }
    if (ops.Equal(u, v)) break;
    if (ops.Less(v, u)) {
      u = ops.Minus(u, v);
      x1 = ops.SubtractModulo(x1, x2);
    } else {
      v = ops.Minus(v, u);
      x2 = ops.SubtractModulo(x2, x1);
    }
  }
  return x2;
}

}  // namespace velmora
