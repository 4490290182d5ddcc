// The modular arithmetic of both kernels, written once over the words a kernel
// keeps a 128-bit value in (W: PortableWords, WideWords or X86_64Words; see
// lib/field/kernel.h). Everything is constexpr, so the compiler can run it (the
// base-point table), and a constant modulus folds into immediates
// (fixed_field::Field). Values in flight are locals; nothing is kept
// elsewhere. All but Inverse run in time independent of their operands'
// values, with no branch and no memory address chosen by them.
//
// Routines come in two forms: on elements (W::Element, with the complement's
// low word c), which fixed_field::Field runs with a constant modulus, and on
// U128 over a Modulus record, which modular_arithmetic.h checks and calls.
// Preconditions are the caller's; the results are those documented there.
#pragma once

#include <cstdint>
#include <type_traits>

#include "lib/field/binary_inverse_var.h"
#include "lib/field/modulus.h"
#include "lib/field/u128.h"

// Where the compiler has no 64x64->128-bit multiply (32-bit targets), one
// modular product costs hundreds of instructions: the multiply and the square
// stay out of line there, one copy of each serving every modulus (the
// complement a parameter, not a constant folded into clones), which keeps the
// DLL small for the price of a call. Elsewhere they inline into their callers.
#if !defined(__SIZEOF_INT128__) && defined(__clang__)
#define VELMORA_KERNEL_PRODUCT __attribute__((noinline))
#elif !defined(__SIZEOF_INT128__)
#define VELMORA_KERNEL_PRODUCT __attribute__((noinline, noclone))
#else
#define VELMORA_KERNEL_PRODUCT
#endif

namespace velmora {

template <typename W>
struct Kernel : W {
  using Word = std::uint64_t;
  using Element = typename W::Element;
  using Carried = typename W::Carried;  // a value and the carry or borrow that left it
  using W::AddWithCarry;
  using W::High;
  using W::Join;
  using W::Low;
  using W::SubtractWithBorrow;

  struct Product {
    Element low, high;
  };

  // All ones for bit 1, zero for bit 0. The empty asm hides the value from the
  // optimiser, so masked selects are not turned back into branches.
  static constexpr Word MaskOf(Word bit) {
    Word mask = Word{0} - bit;
    if (!std::is_constant_evaluated()) __asm__("" : "+r"(mask));
    return mask;
  }

  static constexpr Element FromWord(Word w) { return Join(0, w); }
  static constexpr Element Plus(const Element& a, const Element& b) {
    return AddWithCarry(a, b).value;
  }
  // ifSet where mask is all ones, ifClear where it is zero.
  static constexpr Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return Join((High(ifSet) & mask) | (High(ifClear) & ~mask),
                (Low(ifSet) & mask) | (Low(ifClear) & ~mask));
  }
  static constexpr Element Masked(const Element& x, Word mask) {
    return Join(High(x) & mask, Low(x) & mask);
  }
  // 1 when x is nonzero, else 0.
  static constexpr Word NonzeroBit(const Element& x) {
    const Word any = Low(x) | High(x);
    return (any | (Word{0} - any)) >> 63;
  }

  // --- On elements, with c = 2^128 - m below 2^64 ---------------------------

  // a * b, all 256 bits, from four 64x64->128-bit products.
  static constexpr Product WideProduct(const Element& a, const Element& b) {
    const Word a0 = Low(a), a1 = High(a), b0 = Low(b), b1 = High(b);
    const Element p00 = W::MultiplyWords(a0, b0);
    const Element p01 = W::MultiplyWords(a0, b1);
    const Element p10 = W::MultiplyWords(a1, b0);
    const Element p11 = W::MultiplyWords(a1, b1);
    const Element middle =  // below 3 * 2^64
        Plus(Plus(FromWord(High(p00)), FromWord(Low(p01))), FromWord(Low(p10)));
    return {Join(Low(middle), Low(p00)), Plus(Plus(p11, FromWord(High(p01))),
                                              Plus(FromWord(High(p10)), FromWord(High(middle))))};
  }

  // a^2, all 256 bits: the cross product once, doubled.
  static constexpr Product WideSquare(const Element& a) {
    const Word a0 = Low(a), a1 = High(a);
    const Element p00 = W::MultiplyWords(a0, a0);
    const Element p01 = W::MultiplyWords(a0, a1);
    const Element p11 = W::MultiplyWords(a1, a1);
    const Element twice = Plus(p01, p01);  // its bit 128, p01's top bit, goes to the high half
    const Element middle = Plus(FromWord(High(p00)), FromWord(Low(twice)));
    return {Join(Low(middle), Low(p00)),
            Plus(Plus(p11, Join(High(p01) >> 63, High(twice))), FromWord(High(middle)))};
  }

  // x - m when x >= m, else x; exact for any 128-bit x (below 2m). x >= m exactly
  // when x + c carries, and x + c is then x - m modulo 2^128.
  static constexpr Element SubtractModulusOnce(const Element& x, Word c) {
    const Carried t = AddWithCarry(x, FromWord(c));
    return Select(MaskOf(t.bit), t.value, x);
  }

  // (high * 2^128 + low) mod m. The first fold by c leaves S = high * c + low
  // below 2^192, the second T = S's top word * c + S's low 128 bits below
  // 2^129 - 2^65; T's carry stands for c once more (no further carry, as T's
  // low part is then below 2^128 - 2^65), and one conditional subtraction ends
  // below m, since the value is below 2^128 < 2m.
  static constexpr Element Reduce(const Product& x, Word c) {
    const Element s0 = Plus(W::MultiplyWords(Low(x.high), c), FromWord(Low(x.low)));
    const Element s1 =
        Plus(Plus(W::MultiplyWords(High(x.high), c), FromWord(High(s0))), FromWord(High(x.low)));
    const Carried t = AddWithCarry(Join(Low(s1), Low(s0)), W::MultiplyWords(High(s1), c));
    return SubtractModulusOnce(Plus(t.value, FromWord(c & MaskOf(t.bit))), c);
  }

  // (a * b) mod m, fully reduced for any a, b.
  VELMORA_KERNEL_PRODUCT static constexpr Element MultiplyModulo(const Element& a, const Element& b,
                                                                 Word c) {
    if constexpr (requires { W::AssemblyMultiplyModulo(a, b, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblyMultiplyModulo(a, b, c);
    }
    return Reduce(WideProduct(a, b), c);
  }

  // a^2 mod m, fully reduced for any a.
  VELMORA_KERNEL_PRODUCT static constexpr Element SquareModulo(const Element& a, Word c) {
    if constexpr (requires { W::AssemblySquareModulo(a, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblySquareModulo(a, c);
    }
    return Reduce(WideSquare(a), c);
  }

  // One step of "while V >= m, V := V - m" on the 129-bit V = carry * 2^128 + s.
  // V >= m exactly when the carry or s + c carries, and V - m is then s + c, its
  // carry cancelling one 2^128.
  static constexpr void SubtractModulusIfAbove(Carried& s, Word c) {
    const Carried t = AddWithCarry(s.value, FromWord(c));
    s.value = Select(MaskOf(s.bit | t.bit), t.value, s.value);
    s.bit &= t.bit;
  }

  // (a + b) mod m for any a, b: the 129-bit sum is below 2^129 < 3m, so it
  // loses m at most twice.
  static constexpr Element AddModulo(const Element& a, const Element& b, Word c) {
    Carried s = AddWithCarry(a, b);
    SubtractModulusIfAbove(s, c);
    SubtractModulusIfAbove(s, c);
    return s.value;
  }

  // (a + b) mod m for reduced a, b: the sum is below 2m, so it loses m at most once.
  static constexpr Element AddReduced(const Element& a, const Element& b, Word c) {
    if constexpr (requires { W::AssemblyAddReduced(a, b, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblyAddReduced(a, b, c);
    }
    Carried s = AddWithCarry(a, b);
    SubtractModulusIfAbove(s, c);
    return s.value;
  }

  // a - b, plus m when a < b. Adding m modulo 2^128 is subtracting c.
  static constexpr Element SubtractModulo(const Element& a, const Element& b, Word c) {
    if constexpr (requires { W::AssemblySubtractModulo(a, b, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblySubtractModulo(a, b, c);
    }
    const Carried d = SubtractWithBorrow(a, b);
    return SubtractWithBorrow(d.value, FromWord(c & MaskOf(d.bit))).value;
  }

  // x / 2 mod m for reduced x: x + m when x is odd, as a 129-bit value, halves exactly.
  static constexpr Element HalveModulo(const Element& x, const Element& m) {
    const Carried s = AddWithCarry(x, Masked(m, MaskOf(Low(x) & 1)));
    return Join((High(s.value) >> 1) | (s.bit << 63), (Low(s.value) >> 1) | (High(s.value) << 63));
  }

  // Loose forms, for values that only go on into MultiplyModulo and
  // SquareModulo (which take any 128-bit value): congruent to the exact result,
  // but not always below m. Kernels that have nothing faster give the exact one.
  static constexpr Element MultiplyLoose(const Element& a, const Element& b, Word c) {
    if constexpr (requires { W::AssemblyMultiplyLoose(a, b, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblyMultiplyLoose(a, b, c);
    }
    return MultiplyModulo(a, b, c);
  }
  static constexpr Element SquareLoose(const Element& a, Word c) {
    if constexpr (requires { W::AssemblySquareLoose(a, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblySquareLoose(a, c);
    }
    return SquareModulo(a, c);
  }
  // For reduced a, b.
  static constexpr Element AddLoose(const Element& a, const Element& b, Word c) {
    if constexpr (requires { W::AssemblyAddLoose(a, b, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblyAddLoose(a, b, c);
    }
    return AddReduced(a, b, c);
  }
  // 3a for a reduced a or a loose result of the forms above. The assembly
  // takes any 128-bit a; the two reduced additions without it are right only
  // for a below m, which every such result is there, as the loose forms above
  // then give the exact ones (and so does every form in a constant
  // evaluation).
  static constexpr Element TripleLoose(const Element& a, Word c) {
    static_assert(
        requires { W::AssemblyTripleLoose(a, c); } ||
        !requires { W::AssemblyMultiplyLoose(a, a, c); });
    if constexpr (requires { W::AssemblyTripleLoose(a, c); }) {
      if (!std::is_constant_evaluated()) return W::AssemblyTripleLoose(a, c);
    }
    return AddReduced(AddReduced(a, a, c), a, c);
  }

  // The steps of BinaryInverseVar on elements.
  struct InverseSteps {
    using Value = Element;
    Element m;
    Word c;

    constexpr Element ModulusValue() const { return m; }
    static constexpr Element One() { return FromWord(1); }
    static constexpr Element Zero() { return FromWord(0); }
    static constexpr bool IsZero(const Element& x) { return (Low(x) | High(x)) == 0; }
    static constexpr bool IsEven(const Element& x) { return (Low(x) & 1) == 0; }
    static constexpr bool Equal(const Element& a, const Element& b) {
      return ((Low(a) ^ Low(b)) | (High(a) ^ High(b))) == 0;
    }
    static constexpr bool Less(const Element& a, const Element& b) {
      return SubtractWithBorrow(a, b).bit != 0;
    }
    static constexpr Element Half(const Element& x) {
      return Join(High(x) >> 1, (Low(x) >> 1) | (High(x) << 63));
    }
    static constexpr Element Minus(const Element& a, const Element& b) {
      return SubtractWithBorrow(a, b).value;
    }
    constexpr Element HalveModulo(const Element& x) const { return Kernel::HalveModulo(x, m); }
    constexpr Element SubtractModulo(const Element& a, const Element& b) const {
      return Kernel::SubtractModulo(a, b, c);
    }
  };

  // --- On U128 values and a Modulus record -----------------------------------

  // The complement as the element routines take it: its high word is zero for
  // every modulus of the shape a Modulus record holds.
  static constexpr Word ComplementWord(const Modulus& m) {
    return Word{m.complement.limb[0]} | Word{m.complement.limb[1]} << 32;
  }

  // a * b, all 256 bits.
  static constexpr U256 FullProduct(const U128& a, const U128& b) {
    const Product p = WideProduct(W::Load(a), W::Load(b));
    return {W::Store(p.low), W::Store(p.high)};
  }
  // x - m if x >= m; exact for any x.
  static constexpr U128 ReduceOnce(const U128& x, const Modulus& m) {
    return W::Store(SubtractModulusOnce(W::Load(x), ComplementWord(m)));
  }
  // (a + b) mod m for any a, b.
  static constexpr U128 Add(const U128& a, const U128& b, const Modulus& m) {
    return W::Store(AddModulo(W::Load(a), W::Load(b), ComplementWord(m)));
  }
  // a - b, plus m when a < b.
  static constexpr U128 Subtract(const U128& a, const U128& b, const Modulus& m) {
    return W::Store(SubtractModulo(W::Load(a), W::Load(b), ComplementWord(m)));
  }
  // x / 2 mod m for reduced x.
  static constexpr U128 Halve(const U128& x, const Modulus& m) {
    return W::Store(HalveModulo(W::Load(x), W::Load(m.modulus)));
  }
  // x mod m for any 256-bit x.
  static constexpr U128 ReduceWide(const U256& x, const Modulus& m) {
    return W::Store(Reduce({W::Load(x.low), W::Load(x.high)}, ComplementWord(m)));
  }
  // (a * b) mod m for any a, b.
  static constexpr U128 Multiply(const U128& a, const U128& b, const Modulus& m) {
    return W::Store(MultiplyModulo(W::Load(a), W::Load(b), ComplementWord(m)));
  }
  // x^-1 mod m (m prime); 0 and m give 0. Variable time.
  static constexpr U128 InverseVar(const U128& x, const Modulus& m) {
    return W::Store(
        BinaryInverseVar(InverseSteps{W::Load(m.modulus), ComplementWord(m)}, W::Load(x)));
  }
};

}  // namespace velmora
