// Point formulas over a FixedField of p (lib/field/fixed_field.h), inline, on values
// in registers: what the multiplications run on. Counts: M products, S
// squarings; additions are cheap. Written for the curve's a = -3.
#pragma once

#include "lib/field/fixed_field.h"
#include "lib/group/domain_parameters.h"

namespace velmora::point_formulas {

template <typename F>
struct Projective {  // (X/Z, Y/Z); the point at infinity is (0 : 1 : 0)
  typename F::Element X, Y, Z;
};

template <typename F>
struct Jacobian {  // (X/Z^2, Y/Z^3); Z = 0 is the point at infinity
  typename F::Element X, Y, Z;
};

// A + (x2, y2) for a finite affine (x2, y2), by Renes, Costello and Batina's
// complete algorithm 5 for a = -3 (11M, 2 products by b): no exceptional case
// on a curve of odd order, A at infinity and A = +-(x2, y2) included. Straight
// line: constant time. Steps numbered as in the paper; the sums that only go
// on into products are loose.
template <typename F>
constexpr Projective<F> CompleteAddAffine(const Projective<F>& A, const typename F::Element& x2,
                                          const typename F::Element& y2) {
  using E = typename F::Element;
  const E b = F::Load(kDomainParameters.b);
  const E &X1 = A.X, &Y1 = A.Y, &Z1 = A.Z;
  E t0 = F::Multiply(X1, x2);  // 1
  E t1 = F::Multiply(Y1, y2);  // 2
  E t3 = F::AddLoose(x2, y2);  // 3
  E t4 = F::AddLoose(X1, Y1);  // 4
  t3 = F::Multiply(t3, t4);    // 5
  t4 = F::Add(t0, t1);         // 6
  t3 = F::Subtract(t3, t4);    // 7
  t4 = F::Multiply(y2, Z1);    // 8
  t4 = F::AddLoose(t4, Y1);    // 9
  E Y3 = F::Multiply(x2, Z1);  // 10
  Y3 = F::Add(Y3, X1);         // 11
  E Z3 = F::Multiply(b, Z1);   // 12
  E X3 = F::Subtract(Y3, Z3);  // 13
  Z3 = F::Add(X3, X3);         // 14
  X3 = F::Add(X3, Z3);         // 15
  Z3 = F::Subtract(t1, X3);    // 16
  X3 = F::AddLoose(t1, X3);    // 17
  Y3 = F::Multiply(b, Y3);     // 18
  t1 = F::Add(Z1, Z1);         // 19
  E t2 = F::Add(t1, Z1);       // 20
  Y3 = F::Subtract(Y3, t2);    // 21
  Y3 = F::Subtract(Y3, t0);    // 22
  Y3 = F::TripleLoose(Y3);     // 23, 24
  t1 = F::Add(t0, t0);         // 25
  t0 = F::Add(t1, t0);         // 26
  t0 = F::Subtract(t0, t2);    // 27
  t1 = F::Multiply(t4, Y3);    // 28
  t2 = F::Multiply(t0, Y3);    // 29
  Y3 = F::Multiply(X3, Z3);    // 30
  Y3 = F::Add(Y3, t2);         // 31
  X3 = F::Multiply(t3, X3);    // 32
  X3 = F::Subtract(X3, t1);    // 33
  Z3 = F::Multiply(t4, Z3);    // 34
  t1 = F::Multiply(t3, t0);    // 35
  Z3 = F::Add(Z3, t1);         // 36
  return {X3, Y3, Z3};
}

// 2A for a = -3 (4M + 4S, 10 additions): with delta = Z^2, Y2 = 2Y,
// gamma4 = Y2^2 = 4Y^2, beta4 = X * gamma4 = 4XY^2 and
// alpha = 3(X - delta)(X + delta): X3 = alpha^2 - 2 beta4,
// Y3 = alpha (beta4 - X3) - gamma4^2 / 2, Z3 = Y2 * Z. Infinity (Z = 0) stays at
// infinity; so does a point of order 2 (Y = 0).
// y2, gamma4, m and alpha only go on into products: loose. Inlined on 64-bit
// targets, so that the point stays in registers between doublings.
template <typename F>
#if VELMORA_SPEED_OVER_SIZE
__attribute__((always_inline))
#endif
constexpr Jacobian<F>
Double(const Jacobian<F>& A) {
  using E = typename F::Element;
  const E delta = F::Square(A.Z);
  const E y2 = F::AddLoose(A.Y, A.Y);
  const E gamma4 = F::SquareLoose(y2);
  const E beta4 = F::Multiply(A.X, gamma4);
  const E m = F::MultiplyLoose(F::Subtract(A.X, delta), F::AddLoose(A.X, delta));
  const E alpha = F::TripleLoose(m);
  const E X3 = F::Subtract(F::Subtract(F::Square(alpha), beta4), beta4);
  const E Y3 = F::Subtract(F::Multiply(alpha, F::Subtract(beta4, X3)), F::Half(F::Square(gamma4)));
  return {X3, Y3, F::Multiply(y2, A.Z)};
}

// B.Z^2 and B.Z^3, for an addend B that is added many times.
template <typename F>
struct ZPowers {
  typename F::Element squared, cubed;
};

// A + B for public points, variable time ("add-2007-bl", 11M + 5S, or 10M +
// 4S with B's ZPowers at hand; with affineB, B.Z = 1 and "madd-2007-bl", 7M +
// 4S): either at infinity gives the other, A = B doubles, A = -B gives
// infinity.
template <typename F>
constexpr Jacobian<F> AddVar(const Jacobian<F>& A, const Jacobian<F>& B, bool affineB,
                             const ZPowers<F>* powersOfB = nullptr) {
  using E = typename F::Element;
  if (F::IsZero(A.Z)) return B;
  if (F::IsZero(B.Z)) return A;
  const E z1z1 = F::Square(A.Z);
  const E u2 = F::Multiply(B.X, z1z1);
  const E s2 = F::Multiply(B.Y, F::MultiplyLoose(A.Z, z1z1));
  E u1 = A.X, s1 = A.Y, z2z2 = F::FromWord(1);
  if (!affineB) {
    z2z2 = powersOfB ? powersOfB->squared : F::Square(B.Z);
    u1 = F::Multiply(A.X, z2z2);
    s1 = F::Multiply(A.Y, powersOfB ? powersOfB->cubed : F::MultiplyLoose(B.Z, z2z2));
  }
  const E h = F::Subtract(u2, u1);
  const E r0 = F::Subtract(s2, s1);
  if (F::IsZero(h)) {
    if (F::IsZero(r0)) return Double(A);
    return {F::FromWord(1), F::FromWord(1), F::Zero()};
  }
  // i and r only go on into products: loose.
  const E i = F::SquareLoose(F::AddLoose(h, h));
  const E j = F::Multiply(h, i);
  const E r = F::AddLoose(r0, r0);
  const E v = F::Multiply(u1, i);
  const E X3 = F::Subtract(F::Subtract(F::Subtract(F::Square(r), j), v), v);
  const E s1j = F::Multiply(s1, j);
  const E Y3 = F::Subtract(F::Subtract(F::Multiply(r, F::Subtract(v, X3)), s1j), s1j);
  E Z3;
  if (affineB) {
    const E hh = F::Square(h);
    Z3 = F::Subtract(F::Subtract(F::Square(F::AddLoose(A.Z, h)), z1z1), hh);
  } else {
    Z3 = F::Multiply(F::Subtract(F::Subtract(F::Square(F::AddLoose(A.Z, B.Z)), z1z1), z2z2), h);
  }
  return {X3, Y3, Z3};
}

}  // namespace velmora::point_formulas
