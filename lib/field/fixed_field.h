// Arithmetic modulo a modulus fixed at compile time, inline, for the hot paths:
// the point formulas, the multiplications and the scalar inversions. The word
// arithmetic is the kernels' own (lib/field/kernel_portable.h, lib/field/kernel_wide.h),
// run here with a constant Modulus record, so the modulus and its complement
// fold into immediates and every routine inlines into its caller, with none of
// the active-modulus routines' calls and loads. Instantiated for p and for n
// (PrimeField, OrderField). Results are those of ModAdd, ModSub, ModMul,
// ModHalve and ModInverse with that modulus active.
//
// Each routine states the bound of the values it takes and gives:
//   reduced: below m;
//   loose: congruent, below 2^128, from a Loose form (which gives the reduced
//     value on kernels without a faster form of its own);
//   any: any 128-bit value, as Load gives for one at or above m.
// A routine that takes loose values takes reduced ones too, and one that
// takes any takes all three. In the builds that check contracts
// (VELMORA_CHECK_CONTRACTS) PrimeFieldOver and OrderFieldOver are
// CheckedField, which carries the bound beside each element and stops the
// program where a routine is given more than it takes; elsewhere they are
// Field, whose element is the kernel's value alone.
//
// Every routine runs in time independent of the values: no branch and no
// address depends on them. The values live in registers and on the stack; the
// exports' stack scrub wipes what they leave there.
#pragma once

#include <cstdint>
#include <type_traits>

#include "lib/contract.h"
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

  // in: any 128-bit x; out: reduced where x < m, else any.
  static constexpr Element Load(const U128& x) { return K::Load(x); }
  // in: any.
  static constexpr void Store(const Element& e, U128& x) { x = K::Store(e); }
  // out: reduced.
  static constexpr Element Zero() { return K::FromWord(0); }
  // out: reduced (w < 2^64 < m).
  static constexpr Element FromWord(Word w) { return K::FromWord(w); }
  // 1 when x is nonzero, else 0; IsZero for branches on public values. in:
  // reduced.
  static constexpr Word NonzeroBit(const Element& x) { return K::NonzeroBit(x); }
  static constexpr bool IsZero(const Element& x) { return NonzeroBit(x) == 0; }
  // ifSet where mask is all ones, ifClear where it is zero. in: any; out: the
  // greater bound of the two.
  static constexpr Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return K::Select(mask, ifSet, ifClear);
  }
  // x - m when x >= m, else x; exact for any 128-bit x (below 2m). in: any;
  // out: reduced.
  static constexpr Element ReduceOnce(const Element& x) {
    return K::SubtractModulusOnce(x, kComplement);
  }
  // a + b. in: reduced; out: reduced.
  static constexpr Element Add(const Element& a, const Element& b) {
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return K::AddModuloPrime(a, b);
    }
    return K::AddReduced(a, b, kComplement);
  }
  // a - b. in: reduced; out: reduced.
  static constexpr Element Subtract(const Element& a, const Element& b) {
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return K::SubtractModuloPrime(a, b);
    }
    return K::SubtractModulo(a, b, kComplement);
  }
  // -a. in: reduced; out: reduced.
  static constexpr Element Negate(const Element& a) { return Subtract(Zero(), a); }
  // x / 2. in: reduced; out: reduced.
  static constexpr Element Half(const Element& x) {
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return K::HalveModuloPrime(x);
    }
    return K::HalveModulo(x, K::Load(kModulus));
  }
  // a * b. in: any; out: reduced.
  static constexpr Element Multiply(const Element& a, const Element& b) {
    if constexpr (kOwnProducts) {
      if (!std::is_constant_evaluated()) return K::template MultiplyModuloFixed<kModulus>(a, b);
    }
    return K::MultiplyModulo(a, b, kComplement);
  }
  // a^2. in: any; out: reduced.
  static constexpr Element Square(const Element& a) {
    if constexpr (kOwnProducts) {
      if (!std::is_constant_evaluated()) return K::template SquareModuloFixed<kModulus>(a);
    }
    return K::SquareModulo(a, kComplement);
  }
  // The loose forms spare a subtraction where a value only goes on into a
  // product. a * b. in: any; out: loose.
  static constexpr Element MultiplyLoose(const Element& a, const Element& b) {
    if constexpr (kOwnProducts) return Multiply(a, b);
    return K::MultiplyLoose(a, b, kComplement);
  }
  // a^2. in: any; out: loose.
  static constexpr Element SquareLoose(const Element& a) {
    if constexpr (kOwnProducts) return Square(a);
    return K::SquareLoose(a, kComplement);
  }
  // a + b. in: reduced; out: loose.
  static constexpr Element AddLoose(const Element& a, const Element& b) {
    if constexpr (kOwnSums) return Add(a, b);
    return K::AddLoose(a, b, kComplement);
  }
  // 3a. in: loose; out: loose.
  static constexpr Element TripleLoose(const Element& a) {
    if constexpr (kOwnSums) {  // the loose forms are exact there
      if (!std::is_constant_evaluated()) return K::TripleModuloPrime(a);
    }
    return K::TripleLoose(a, kComplement);
  }

  // x^-1 = x^(m - 2), and 0 for 0: the exponent's walk of
  // lib/field/inversion_chain.h over this one chain. in: any; out: reduced.
  __attribute__((noinline)) static constexpr Element Invert(const Element& x) {
    InversionChain<Field> chain(x);
    WalkInversion(chain);
    return chain.Result();
  }
};

#if defined(VELMORA_CHECK_CONTRACTS)
// The bounds of this header's first comment, least first.
enum class Bound : std::uint8_t { kReduced, kLoose, kAny };

// Field with each element's bound beside its value, for the builds that check
// contracts: each routine holds its arguments to the contract that Field's
// routine of the same name states, stopping the program where one is given more
// than it takes, and marks the bound of what it gives. The arithmetic is
// Field's, so the builds that ship run Field with no trace of the bounds.
template <typename K, U128 kModulus>
struct CheckedField {
  using Plain = Field<K, kModulus>;
  using Value = typename Plain::Element;
  struct Element {
    Value value;
    Bound bound;
  };

  static constexpr Word kModulusLow = Plain::kModulusLow;
  static constexpr Word kComplement = Plain::kComplement;

  static constexpr Element Load(const U128& x) {
    return {Plain::Load(x), BelowModulus(x) ? Bound::kReduced : Bound::kAny};
  }
  static constexpr void Store(const Element& e, U128& x) { Plain::Store(In(e, Bound::kAny), x); }
  static constexpr Element Zero() { return {Plain::Zero(), Bound::kReduced}; }
  static constexpr Element FromWord(Word w) { return {Plain::FromWord(w), Bound::kReduced}; }
  static constexpr Word NonzeroBit(const Element& x) {
    return Plain::NonzeroBit(In(x, Bound::kReduced));
  }
  static constexpr bool IsZero(const Element& x) { return NonzeroBit(x) == 0; }
  static constexpr Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return {Plain::Select(mask, ifSet.value, ifClear.value),
            ifSet.bound < ifClear.bound ? ifClear.bound : ifSet.bound};
  }
  static constexpr Element ReduceOnce(const Element& x) {
    return {Plain::ReduceOnce(x.value), Bound::kReduced};
  }
  static constexpr Element Add(const Element& a, const Element& b) {
    return {Plain::Add(In(a, Bound::kReduced), In(b, Bound::kReduced)), Bound::kReduced};
  }
  static constexpr Element Subtract(const Element& a, const Element& b) {
    return {Plain::Subtract(In(a, Bound::kReduced), In(b, Bound::kReduced)), Bound::kReduced};
  }
  static constexpr Element Negate(const Element& a) {
    return {Plain::Negate(In(a, Bound::kReduced)), Bound::kReduced};
  }
  static constexpr Element Half(const Element& x) {
    return {Plain::Half(In(x, Bound::kReduced)), Bound::kReduced};
  }
  static constexpr Element Multiply(const Element& a, const Element& b) {
    return {Plain::Multiply(a.value, b.value), Bound::kReduced};
  }
  static constexpr Element Square(const Element& a) {
    return {Plain::Square(a.value), Bound::kReduced};
  }
  static constexpr Element MultiplyLoose(const Element& a, const Element& b) {
    return {Plain::MultiplyLoose(a.value, b.value), Bound::kLoose};
  }
  static constexpr Element SquareLoose(const Element& a) {
    return {Plain::SquareLoose(a.value), Bound::kLoose};
  }
  static constexpr Element AddLoose(const Element& a, const Element& b) {
    return {Plain::AddLoose(In(a, Bound::kReduced), In(b, Bound::kReduced)), Bound::kLoose};
  }
  static constexpr Element TripleLoose(const Element& a) {
    return {Plain::TripleLoose(In(a, Bound::kLoose)), Bound::kLoose};
  }
  // The chain walked over checked elements, so that its steps are checked too.
  __attribute__((noinline)) static constexpr Element Invert(const Element& x) {
    InversionChain<CheckedField> chain(x);
    WalkInversion(chain);
    return chain.Result();
  }

 private:
  // An element's value, for a routine that takes values up to `most`; a
  // greater bound stops the program.
  static constexpr const Value& In(const Element& e, Bound most) {
    VELMORA_EXPECTS(e.bound <= most);
    return e.value;
  }
  // The comparison stops at the first limb that differs: checked builds only.
  static constexpr bool BelowModulus(const U128& x) {
    for (int i = 3; i >= 0; --i) {
      if (x.limb[i] != kModulus.limb[i]) return x.limb[i] < kModulus.limb[i];
    }
    return false;
  }
};

template <typename K, U128 kModulus>
using FieldOf = CheckedField<K, kModulus>;
#else
template <typename K, U128 kModulus>
using FieldOf = Field<K, kModulus>;
#endif

}  // namespace fixed_field

// The fields of p and n over kernel K; PrimeField and OrderField run the
// build's kernel.
template <typename K>
using PrimeFieldOver = fixed_field::FieldOf<K, kFieldPrime>;
template <typename K>
using OrderFieldOver = fixed_field::FieldOf<K, kGroupOrder>;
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
