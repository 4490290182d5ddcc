// Two inversions side by side: x := x^-1 modulo A's modulus and y := y^-1
// modulo B's (0 gives 0), as A::Invert and B::Invert compute them, their
// chains walked in alternation (lib/field/inversion_chain.h), which costs
// little more than the longer one. Constant time.
#pragma once

#include "lib/field/fixed_field.h"
#include "lib/field/inversion_chain.h"

namespace velmora {

template <typename A, typename B>
void InvertPair(typename A::Element& x, typename B::Element& y) {
  fixed_field::InversionChain<A> a(x);
  fixed_field::InversionChain<B> b(y);
  fixed_field::WalkInversion(a, b);
  x = a.Result();
  y = b.Result();
}

}  // namespace velmora
