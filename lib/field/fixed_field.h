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

#include <array>
#include <cstdint>

#include "lib/field/curve_moduli.h"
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

// The lower 64 bits of an inversion's exponent m - 2, cut into the sliding
// windows every inversion chain here walks: up to 4 bits, each ending in a one
// bit. windowAt[i] is 1 + j where a window ending at bit i multiplies in
// x^(2j + 1), else 0; oddPowers: how many of x, x^3, ..., x^15 they use.
struct InversionWindows {
  std::array<int, 64> windowAt{};
  int oddPowers = 1;
};

constexpr InversionWindows InversionWindowsOf(Word low) {
  InversionWindows result;
  int i = 63;
  while (i >= 0) {
    if (((low >> i) & 1) == 0) {
      --i;
      continue;
    }
    int last = i >= 3 ? i - 3 : 0;
    while (((low >> last) & 1) == 0) ++last;
    const int index = static_cast<int>(((low >> last) & ((Word{1} << (i - last + 1)) - 1)) >> 1);
    result.windowAt[last] = index + 1;
    if (index + 1 > result.oddPowers) result.oddPowers = index + 1;
    i = last - 1;
  }
  return result;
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
  // Whether the kernel has sums of its own for this modulus (p on i686).
  static constexpr bool kOwnSums = [] {
    if constexpr (requires { K::HasSumsFor(kModulus); }) return K::HasSumsFor(kModulus);
    return false;
  }();
  // Whether the kernel has products of its own for this modulus (p and n on
  // i686).
  static constexpr bool kOwnProducts = [] {
    if constexpr (requires { K::HasProductsFor(kModulus); }) return K::HasProductsFor(kModulus);
    return false;
  }();

  static Element Load(const U128& x) { return K::Load(x); }
  static void Store(const Element& e, U128& x) { x = K::Store(e); }
  static Element Zero() { return K::FromWord(0); }
  static Element FromWord(Word w) { return K::FromWord(w); }
  // 1 when x is nonzero, else 0; IsZero for branches on public values.
  static Word NonzeroBit(const Element& x) { return K::NonzeroBit(x); }
  static bool IsZero(const Element& x) { return NonzeroBit(x) == 0; }
  // ifSet where mask is all ones, ifClear where it is zero.
  static Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return K::Select(mask, ifSet, ifClear);
  }
  // x - m when x >= m, else x; exact for any 128-bit x (below 2m).
  static Element ReduceOnce(const Element& x) { return K::SubtractModulusOnce(x, kComplement); }
  static Element Add(const Element& a, const Element& b) {
    if constexpr (kOwnSums) return K::AddModuloPrime(a, b);
    return K::AddReduced(a, b, kComplement);
  }
  static Element Subtract(const Element& a, const Element& b) {
    if constexpr (kOwnSums) return K::SubtractModuloPrime(a, b);
    return K::SubtractModulo(a, b, kComplement);
  }
  static Element Negate(const Element& a) { return Subtract(Zero(), a); }
  // x / 2.
  static Element Half(const Element& x) {
    if constexpr (kOwnSums) return K::HalveModuloPrime(x);
    return K::HalveModulo(x, K::Load(kModulus));
  }
  static Element Multiply(const Element& a, const Element& b) {
    if constexpr (kOwnProducts) return K::template MultiplyModuloFixed<kModulus>(a, b);
    return K::MultiplyModulo(a, b, kComplement);
  }
  static Element Square(const Element& a) {
    if constexpr (kOwnProducts) return K::template SquareModuloFixed<kModulus>(a);
    return K::SquareModulo(a, kComplement);
  }
  // Loose results, congruent but not always below m: only for operands of
  // Multiply and Square, which take any 128-bit value (the Loose ones included).
  static Element MultiplyLoose(const Element& a, const Element& b) {
    if constexpr (kOwnProducts) return Multiply(a, b);
    return K::MultiplyLoose(a, b, kComplement);
  }
  static Element SquareLoose(const Element& a) {
    if constexpr (kOwnProducts) return Square(a);
    return K::SquareLoose(a, kComplement);
  }
  static Element AddLoose(const Element& a, const Element& b) {
    if constexpr (kOwnSums) return Add(a, b);
    return K::AddLoose(a, b, kComplement);
  }
  // For a reduced a or a loose product.
  static Element TripleLoose(const Element& a) {
    if constexpr (kOwnSums) return K::TripleModuloPrime(a);  // the products are exact
    return K::TripleLoose(a, kComplement);
  }

  // x^(2^count), loose.
  static Element SquareTimesLoose(Element x, int count) {
    for (int i = 0; i < count; ++i) x = SquareLoose(x);
    return x;
  }

  // x^-1 = x^(m-2), and 0 for 0. The exponent's upper 64 bits are all ones: a
  // chain of 63 squarings and 6 products gives x^(2^64 - 1); its lower 64 bits
  // follow in sliding windows of up to 4 bits over x, x^3, ..., x^15, read from
  // a table the compiler makes, so the code is two loops whatever m is. About 127
  // squarings and 27 products for n, 17 for p; the exponent is public, so its
  // bits may choose branches and table entries. Every step but the last is
  // loose.
  __attribute__((noinline)) static Element Invert(const Element& x) {
    Element odd[8];  // x^(2i + 1), as far as the windows below need them
    odd[0] = x;
    const Element x2 = SquareLoose(x);
    for (int i = 1; i < kOddPowers; ++i) odd[i] = MultiplyLoose(odd[i - 1], x2);
    Element r = MultiplyLoose(x2, x);                                               // x^(2^2 - 1)
    for (int k = 2; k <= 32; k *= 2) r = MultiplyLoose(SquareTimesLoose(r, k), r);  // x^(2^2k - 1)
    for (int w = 0; w < kWindows.count; ++w) {
      const Window& window = kWindows.window[w];
      r = MultiplyLoose(SquareTimesLoose(r, window.squarings), odd[window.power]);
    }
    return ReduceOnce(SquareTimesLoose(r, kWindows.trailingZeros));
  }

 private:
  static constexpr InversionWindows kLowWindows = InversionWindowsOf(kModulusLow - 2);

  // The windows as Invert walks them, most significant first: square
  // `squarings` times (the window's bits and the zero bits before it), then
  // multiply by x^(2 power + 1). The zero bits after the last window are
  // squarings too.
  struct Window {
    std::uint8_t squarings, power;
  };
  template <int kCount>
  struct Windows {
    Window window[kCount];
    int count, trailingZeros;
  };
  template <int kCount>
  static constexpr Windows<kCount> FindWindows() {
    Windows<kCount> windows{};
    int squarings = 0;
    for (int i = 63; i >= 0; --i) {
      ++squarings;
      const int power = kLowWindows.windowAt[i] - 1;
      if (power < 0) continue;
      if (windows.count < kCount) {
        windows.window[windows.count] = {static_cast<std::uint8_t>(squarings),
                                         static_cast<std::uint8_t>(power)};
      }
      ++windows.count;
      squarings = 0;
    }
    windows.trailingZeros = squarings;
    return windows;
  }
  static constexpr int kWindowCount = FindWindows<1>().count;
  static constexpr Windows<kWindowCount> kWindows = FindWindows<kWindowCount>();
  static constexpr int kOddPowers = kLowWindows.oddPowers;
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
