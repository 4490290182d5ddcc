// Arithmetic modulo a modulus fixed at compile time, inline, for the hot paths:
// the point formulas, the multiplications and the scalar inversions. The word
// arithmetic is the kernels' own (lib/field/kernel_portable.h, lib/field/kernel_wide.h),
// run here with a constant Modulus record, so the modulus and its complement
// fold into immediates and every routine inlines into its caller, with none of
// the active-modulus routines' calls and loads. Instantiated for p and for n
// (PrimeField, OrderField). Results are those of ModAdd, ModSub, ModMul,
// ModHalve and ModInverse with that modulus active.
//
// Every routine takes and returns reduced values (below m), but for the Loose
// forms and the products' operands (any 128-bit value), and runs in time
// independent of them: no branch and no address depends on a value. The
// values live in registers and on the stack; the exports' stack scrub wipes
// what they leave there.
#pragma once

#include <cstdint>
#include <type_traits>

#include "lib/field/curve_moduli.h"
#include "lib/field/inversion_chain.h"
#include "lib/field/kernel.h"
#include "lib/field/modulus.h"
#include "lib/field/u128.h"

// VELMORA_SPEED_OVER_SIZE (set beside the code-size options in the top
// CMakeLists.txt) selects the forms that pay for their code with speed.
#if !defined(VELMORA_SPEED_OVER_SIZE)
#error "VELMORA_SPEED_OVER_SIZE is set by the build (CMakeLists.txt)"
#endif

namespace velmora {
namespace fixed_field {

using Word = std::uint64_t;

// All ones for bit 1, zero for bit 0, hidden from the optimiser.
inline Word MaskOf(Word bit) {
  return BuildKernel::MaskOf(bit);
}

// K: a kernel of lib/field/kernel.h (PortableKernel, WideKernel, WideCKernel, MulxKernel). m must
// be odd with its upper 64 bits all ones, as for the active-modulus routines: then c = 2^128 - m is
// below 2^64.
template <typename K, U128 kModulus>
struct Field {
  static_assert(ModulusShapeIsValid(kModulus));

  using Element = typename K::Element;

  static constexpr Word kModulusLow = (Word{kModulus.limb[1]} << 32) | kModulus.limb[0];
  static constexpr Word kComplement = Word{0} - kModulusLow;  // 2^128 - m
  // Whether the kernel has sums of its own for this modulus (p on i686), and
  // products (p and n on i686). A constant evaluation takes the general steps.
  static constexpr bool kOwnSums = [] {
    if constexpr (requires { K::HasSumsFor(kModulus); }) return K::HasSumsFor(kModulus);
    return false;
  }();
  static constexpr bool kOwnProducts = [] {
    if constexpr (requires { K::HasProductsFor(kModulus); }) return K::HasProductsFor(kModulus);
    return false;
  }();

  static constexpr Element Load(const U128& x) { return K::Load(x); }
  static constexpr void Store(const Element& e, U128& x) { x = K::Store(e); }
  static constexpr Element Zero() { return K::FromWord(0); }
  static constexpr Element FromWord(Word w) { return K::FromWord(w); }
  // 1 when x is nonzero, else 0; IsZero for branches on public values.
  static constexpr Word NonzeroBit(const Element& x) { return K::NonzeroBit(x); }
  static constexpr bool IsZero(const Element& x) { return NonzeroBit(x) == 0; }
  // ifSet where mask is all ones, ifClear where it is zero.
  static constexpr Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return K::Select(mask, ifSet, ifClear);
  }
  // x - m when x >= m, else x; exact for any 128-bit x (below 2m).
  static constexpr Element ReduceOnce(const Element& x) {
    return K::SubtractModulusOnce(x, kComplement);
  }
  static constexpr Element Add(const Element& a, const Element& b) {
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return K::AddModuloPrime(a, b);
    }
    return K::AddReduced(a, b, kComplement);
  }
  static constexpr Element Subtract(const Element& a, const Element& b) {
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return K::SubtractModuloPrime(a, b);
    }
    return K::SubtractModulo(a, b, kComplement);
  }
  static constexpr Element Negate(const Element& a) { return Subtract(Zero(), a); }
  // x / 2.
  static constexpr Element Half(const Element& x) {
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return K::HalveModuloPrime(x);
    }
    return K::HalveModulo(x, K::Load(kModulus));
  }
  static constexpr Element Multiply(const Element& a, const Element& b) {
    if constexpr (kOwnProducts) {
      if (!std::is_constant_evaluated()) return K::template MultiplyModuloFixed<kModulus>(a, b);
    }
    return K::MultiplyModulo(a, b, kComplement);
  }
  static constexpr Element Square(const Element& a) {
    if constexpr (kOwnProducts) {
      if (!std::is_constant_evaluated()) return K::template SquareModuloFixed<kModulus>(a);
    }
    return K::SquareModulo(a, kComplement);
  }
  // Loose results, congruent but not always below m: only for operands of
  // Multiply and Square, which take any 128-bit value (the Loose ones included).
  static constexpr Element MultiplyLoose(const Element& a, const Element& b) {
    if constexpr (kOwnProducts) return Multiply(a, b);
    return K::MultiplyLoose(a, b, kComplement);
  }
  static constexpr Element SquareLoose(const Element& a) {
    if constexpr (kOwnProducts) return Square(a);
    return K::SquareLoose(a, kComplement);
  }
  static constexpr Element AddLoose(const Element& a, const Element& b) {
    if constexpr (kOwnSums) return Add(a, b);
    return K::AddLoose(a, b, kComplement);
  }
  // For a reduced a or a loose product.
  static constexpr Element TripleLoose(const Element& a) {
    if constexpr (kOwnSums) {  // the products are exact
      if (!std::is_constant_evaluated()) return K::TripleModuloPrime(a);
    }
    return K::TripleLoose(a, kComplement);
  }

  // x^-1 = x^(m - 2), and 0 for 0: the exponent's walk of
  // lib/field/inversion_chain.h over this one chain.
  __attribute__((noinline)) static constexpr Element Invert(const Element& x) {
    InversionChain<Field> chain(x);
    WalkInversion(chain);
    return chain.Result();
  }
};

}  // namespace fixed_field

// The fields of p and n over kernel K; PrimeField and OrderField run the
// build's kernel.
template <typename K>
using PrimeFieldOver = fixed_field::Field<K, kFieldPrime>;
template <typename K>
using OrderFieldOver = fixed_field::Field<K, kGroupOrder>;
using PrimeField = PrimeFieldOver<BuildKernel>;
using OrderField = OrderFieldOver<BuildKernel>;

// x := x^-1 modulo F's modulus for a reduced x (0 gives 0): ModInverse's
// result without an active modulus, in constant time. Never inlined: its
// values spill into its own frame, which lies below the caller's, where the
// exports' stack scrub reaches.
template <typename F>
__attribute__((noinline)) void Invert(U128& x) {
  F::Store(F::Invert(F::Load(x)), x);
}

}  // namespace velmora
