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
// takes any takes all three. The builds that check contracts
// (VELMORA_CHECK_CONTRACTS) carry the bound beside each element and stop the
// program where a routine is given more than it takes; elsewhere an element is
// the kernel's value alone.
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

// The bounds of this header's first comment, least first.
enum class Bound : std::uint8_t { kReduced, kLoose, kAny };

// An element of a build that checks contracts: the kernel's value and its bound.
template <typename Value>
struct CheckedElement {
  Value value;
  Bound bound;
};

// K: a kernel of lib/field/kernel.h (PortableKernel, WideKernel, WideCKernel,
// MulxKernel). m must be odd with its upper 64 bits all ones, as for the
// active-modulus routines: then c = 2^128 - m is below 2^64.
template <typename K, U128 kModulus>
struct Field {
  static_assert(ModulusShapeIsValid(kModulus));

  using Value = typename K::Element;
#if defined(VELMORA_CHECK_CONTRACTS)
  using Element = CheckedElement<Value>;
#else
  using Element = Value;
#endif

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
  static constexpr Element Load(const U128& x) {
#if defined(VELMORA_CHECK_CONTRACTS)
    return {K::Load(x), BelowModulus(x) ? Bound::kReduced : Bound::kAny};
#else
    return K::Load(x);
#endif
  }
  // in: any.
  static constexpr void Store(const Element& e, U128& x) {
    x = K::Store(In(e, Bound::kAny));
  }
  // out: reduced.
  static constexpr Element Zero() {
    return Out(K::FromWord(0), Bound::kReduced);
  }
  // out: reduced (w < 2^64 < m).
  static constexpr Element FromWord(Word w) {
    return Out(K::FromWord(w), Bound::kReduced);
  }
  // 1 when x is nonzero, else 0. in: reduced.
  static constexpr Word NonzeroBit(const Element& x) {
    return K::NonzeroBit(In(x, Bound::kReduced));
  }
  // NonzeroBit for branches on public values. in: reduced.
  static constexpr bool IsZero(const Element& x) {
    return NonzeroBit(x) == 0;
  }
  // ifSet where mask is all ones, ifClear where it is zero. in: any; out: the
  // greater bound of the two.
  static constexpr Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return Out(K::Select(mask, In(ifSet, Bound::kAny), In(ifClear, Bound::kAny)),
               Greater(ifSet, ifClear));
  }
  // x - m when x >= m, else x; exact for any 128-bit x (below 2m). in: any;
  // out: reduced.
  static constexpr Element ReduceOnce(const Element& x) {
    return Out(K::SubtractModulusOnce(In(x, Bound::kAny), kComplement), Bound::kReduced);
  }
  // a + b. in: reduced; out: reduced.
  static constexpr Element Add(const Element& a, const Element& b) {
    const Value &x = In(a, Bound::kReduced), &y = In(b, Bound::kReduced);
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return Out(K::AddModuloPrime(x, y), Bound::kReduced);
    }
    return Out(K::AddReduced(x, y, kComplement), Bound::kReduced);
  }
  // a - b. in: reduced; out: reduced.
  static constexpr Element Subtract(const Element& a, const Element& b) {
    const Value &x = In(a, Bound::kReduced), &y = In(b, Bound::kReduced);
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return Out(K::SubtractModuloPrime(x, y), Bound::kReduced);
    }
    return Out(K::SubtractModulo(x, y, kComplement), Bound::kReduced);
  }
  // -a. in: reduced; out: reduced.
  static constexpr Element Negate(const Element& a) {
    return Subtract(Zero(), a);
  }
  // x / 2. in: reduced; out: reduced.
  static constexpr Element Half(const Element& x) {
    const Value& v = In(x, Bound::kReduced);
    if constexpr (kOwnSums) {
      if (!std::is_constant_evaluated()) return Out(K::HalveModuloPrime(v), Bound::kReduced);
    }
    return Out(K::HalveModulo(v, K::Load(kModulus)), Bound::kReduced);
  }
  // a * b. in: any; out: reduced.
  static constexpr Element Multiply(const Element& a, const Element& b) {
    const Value &x = In(a, Bound::kAny), &y = In(b, Bound::kAny);
    if constexpr (kOwnProducts) {
      if (!std::is_constant_evaluated()) {
        return Out(K::template MultiplyModuloFixed<kModulus>(x, y), Bound::kReduced);
      }
    }
    return Out(K::MultiplyModulo(x, y, kComplement), Bound::kReduced);
  }
  // a^2. in: any; out: reduced.
  static constexpr Element Square(const Element& a) {
    const Value& x = In(a, Bound::kAny);
    if constexpr (kOwnProducts) {
      if (!std::is_constant_evaluated()) {
        return Out(K::template SquareModuloFixed<kModulus>(x), Bound::kReduced);
      }
    }
    return Out(K::SquareModulo(x, kComplement), Bound::kReduced);
  }
  // The loose forms spare a subtraction where a value only goes on into a
  // product. a * b. in: any; out: loose.
  static constexpr Element MultiplyLoose(const Element& a, const Element& b) {
    if constexpr (kOwnProducts) return Loosened(Multiply(a, b));
    return Out(K::MultiplyLoose(In(a, Bound::kAny), In(b, Bound::kAny), kComplement),
               Bound::kLoose);
  }
  // a^2. in: any; out: loose.
  static constexpr Element SquareLoose(const Element& a) {
    if constexpr (kOwnProducts) return Loosened(Square(a));
    return Out(K::SquareLoose(In(a, Bound::kAny), kComplement), Bound::kLoose);
  }
  // a + b. in: reduced; out: loose.
  static constexpr Element AddLoose(const Element& a, const Element& b) {
    if constexpr (kOwnSums) return Loosened(Add(a, b));
    return Out(K::AddLoose(In(a, Bound::kReduced), In(b, Bound::kReduced), kComplement),
               Bound::kLoose);
  }
  // 3a. in: loose; out: loose.
  static constexpr Element TripleLoose(const Element& a) {
    const Value& x = In(a, Bound::kLoose);
    if constexpr (kOwnSums) {  // the loose forms are exact there
      if (!std::is_constant_evaluated()) return Out(K::TripleModuloPrime(x), Bound::kLoose);
    }
    return Out(K::TripleLoose(x, kComplement), Bound::kLoose);
  }

  // x^-1 = x^(m - 2), and 0 for 0: the exponent's walk of
  // lib/field/inversion_chain.h over this one chain. in: any; out: reduced.
  __attribute__((noinline)) static constexpr Element Invert(const Element& x) {
    InversionChain<Field> chain(x);
    WalkInversion(chain);
    return chain.Result();
  }

 private:
  // An element's value, for a routine that takes values up to `most`: where
  // contracts are checked, a greater bound stops the program.
  static constexpr const Value& In(const Element& e, [[maybe_unused]] Bound most) {
#if defined(VELMORA_CHECK_CONTRACTS)
    VELMORA_EXPECTS(e.bound <= most);
    return e.value;
#else
    return e;
#endif
  }
  static constexpr Element Out(const Value& v, [[maybe_unused]] Bound bound) {
#if defined(VELMORA_CHECK_CONTRACTS)
    return {v, bound};
#else
    return v;
#endif
  }
  // e marked loose: the exact value a loose form gives where it has none of
  // its own, so that the checks hold the caller to the loose form's contract.
  static constexpr Element Loosened(const Element& e) {
#if defined(VELMORA_CHECK_CONTRACTS)
    return {e.value, Bound::kLoose};
#else
    return e;
#endif
  }
  static constexpr Bound Greater([[maybe_unused]] const Element& a,
                                 [[maybe_unused]] const Element& b) {
#if defined(VELMORA_CHECK_CONTRACTS)
    return a.bound < b.bound ? b.bound : a.bound;
#else
    return Bound::kAny;
#endif
  }
#if defined(VELMORA_CHECK_CONTRACTS)
  // Only where contracts are checked: the comparison stops at the first limb
  // that differs.
  static constexpr bool BelowModulus(const U128& x) {
    for (int i = 3; i >= 0; --i) {
      if (x.limb[i] != kModulus.limb[i]) return x.limb[i] < kModulus.limb[i];
    }
    return false;
  }
#endif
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
