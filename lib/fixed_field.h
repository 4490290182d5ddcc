// Arithmetic modulo a modulus fixed at compile time, inline, for the hot paths:
// the point formulas, the multiplications and the scalar inversions. Written
// once over a word kernel (lib/fixed_field_kernels.h) and instantiated for p and
// for n (PrimeField, OrderField), so the modulus and its complement are
// immediates and every routine inlines into its caller, with none of the
// active-modulus routines' calls and loads. Results are those of ModAdd,
// ModSub, ModMul, ModHalve and ModInverseConstantTime with that modulus active.
//
// Every routine takes and returns reduced values (below m) and runs in time
// independent of them: no branch and no address depends on a value. The
// values live in registers and on the stack; the exports' stack scrub wipes
// what they leave there.
#pragma once

#include <cstdint>

#include "lib/domain_parameters.h"
#include "lib/fixed_field_kernels.h"
#include "lib/fixed_field_x86_64.h"
#include "lib/u128.h"

namespace velmora {
namespace fixed_field {

// m must be odd with its upper 64 bits all ones, as for the active-modulus
// routines: then c = 2^128 - m is below 2^64.
template <typename Kernel, U128 kModulus>
struct Field {
  static_assert(kModulus.limb[3] == 0xffffffffu && kModulus.limb[2] == 0xffffffffu);
  static_assert((kModulus.limb[0] & 1u) == 1u);

  using Element = typename Kernel::Element;

  static constexpr Word kModulusLow = (Word{kModulus.limb[1]} << 32) | kModulus.limb[0];
  static constexpr Word kComplement = Word{0} - kModulusLow;  // 2^128 - m

  static Element Load(const U128& x) { return Kernel::Load(x); }
  static void Store(const Element& e, U128& x) { Kernel::Store(e, x); }
  static Element Modulus() { return Kernel::Join(~Word{0}, kModulusLow); }
  static Element Zero() { return Kernel::Join(0, 0); }
  static Element FromWord(Word w) { return Kernel::Join(0, w); }
  // 1 when x is nonzero, else 0; IsZero for branches on public values.
  static Word NonzeroBit(const Element& x) { return Kernel::NonzeroBit(x); }
  static bool IsZero(const Element& x) { return NonzeroBit(x) == 0; }
  // ifSet where mask is all ones, ifClear where it is zero.
  static Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return Kernel::Select(mask, ifSet, ifClear);
  }

  // x - m when x >= m, else x; exact for any 128-bit x (below 2m): x >= m
  // exactly when x + c carries, and x + c is then x - m modulo 2^128.
  static Element ReduceOnce(const Element& x) {
    const auto t = Kernel::Add(x, FromWord(kComplement));
    return Kernel::Select(MaskOf(t.bit), t.value, x);
  }

  // a + b below 2m: one subtraction of m when the 129-bit sum reaches m.
  static Element Add(const Element& a, const Element& b) {
    if constexpr (requires { Kernel::AddModulo(a, b, kComplement); }) {
      return Kernel::AddModulo(a, b, kComplement);
    }
    const auto s = Kernel::Add(a, b);
    const auto t = Kernel::Add(s.value, FromWord(kComplement));
    return Kernel::Select(MaskOf(s.bit | t.bit), t.value, s.value);
  }

  // a - b, plus m (modulo 2^128: minus c) when it borrows.
  static Element Subtract(const Element& a, const Element& b) {
    if constexpr (requires { Kernel::SubtractModulo(a, b, kComplement); }) {
      return Kernel::SubtractModulo(a, b, kComplement);
    }
    const auto d = Kernel::Subtract(a, b);
    return Kernel::Minus(d.value, FromWord(kComplement & MaskOf(d.bit)));
  }

  static Element Negate(const Element& a) { return Subtract(Zero(), a); }

  // x / 2: x + m when x is odd, as a 129-bit value, halves exactly.
  static Element Half(const Element& x) {
    const auto s = Kernel::Add(x, Kernel::Masked(Modulus(), MaskOf(Kernel::Low(x) & 1)));
    return Kernel::HalfWithTop(s.value, s.bit);
  }

  static Element Multiply(const Element& a, const Element& b) {
    if constexpr (requires { Kernel::MultiplyModulo(a, b, kComplement); }) {
      return Kernel::MultiplyModulo(a, b, kComplement);
    }
    const Word a0 = Kernel::Low(a), a1 = Kernel::High(a), b0 = Kernel::Low(b), b1 = Kernel::High(b);
    const Element p00 = Kernel::MultiplyWords(a0, b0);
    const Element p01 = Kernel::MultiplyWords(a0, b1);
    const Element p10 = Kernel::MultiplyWords(a1, b0);
    const Element p11 = Kernel::MultiplyWords(a1, b1);
    // Below 3 * 2^64.
    const Element middle =
        Kernel::Plus(Kernel::Plus(FromWord(Kernel::High(p00)), FromWord(Kernel::Low(p01))),
                     FromWord(Kernel::Low(p10)));
    const Element high =
        Kernel::Plus(Kernel::Plus(p11, FromWord(Kernel::High(p01))),
                     Kernel::Plus(FromWord(Kernel::High(p10)), FromWord(Kernel::High(middle))));
    return Reduce(Kernel::Join(Kernel::Low(middle), Kernel::Low(p00)), high);
  }

  static Element Square(const Element& a) {
    if constexpr (requires { Kernel::SquareModulo(a, kComplement); }) {
      return Kernel::SquareModulo(a, kComplement);
    }
    const Word a0 = Kernel::Low(a), a1 = Kernel::High(a);
    const Element p00 = Kernel::MultiplyWords(a0, a0);
    const Element p01 = Kernel::MultiplyWords(a0, a1);
    const Element p11 = Kernel::MultiplyWords(a1, a1);
    // 2 * p01 takes 129 bits: its top bit goes to the high half.
    const Word p01Top = Kernel::High(p01) >> 63;
    const Element twice = Kernel::Plus(p01, p01);
    const Element middle = Kernel::Plus(FromWord(Kernel::High(p00)), FromWord(Kernel::Low(twice)));
    const Element high = Kernel::Plus(Kernel::Plus(p11, Kernel::Join(p01Top, Kernel::High(twice))),
                                      FromWord(Kernel::High(middle)));
    return Reduce(Kernel::Join(Kernel::Low(middle), Kernel::Low(p00)), high);
  }

  // x^(2^count).
  static Element SquareTimes(Element x, int count) {
    for (int i = 0; i < count; ++i) x = Square(x);
    return x;
  }

  // x^-1 = x^(m-2), and 0 for 0. The exponent's upper 64 bits are all ones: a
  // chain of 63 squarings and 6 products gives x^(2^64 - 1); its lower 64 bits
  // follow in sliding windows of up to 4 bits over x, x^3, ..., x^15. About 127
  // squarings and 27 products for n, 17 for p; the exponent is public, so its
  // bits may choose branches and table entries.
  static Element Invert(const Element& x) {
    Element odd[8];  // x^(2i + 1), as far as the windows below need them
    odd[0] = x;
    const Element x2 = Square(x);
    for (int i = 1; i < kOddPowers; ++i) odd[i] = Multiply(odd[i - 1], x2);
    Element r = Multiply(x2, x);          // x^(2^2 - 1)
    r = Multiply(SquareTimes(r, 2), r);   // 2^4 - 1
    r = Multiply(SquareTimes(r, 4), r);   // 2^8 - 1
    r = Multiply(SquareTimes(r, 8), r);   // 2^16 - 1
    r = Multiply(SquareTimes(r, 16), r);  // 2^32 - 1
    r = Multiply(SquareTimes(r, 32), r);  // 2^64 - 1
    int i = 63;
    while (i >= 0) {
      if (((kLow >> i) & 1) == 0) {
        r = Square(r);
        --i;
        continue;
      }
      const int last = WindowEnd(i);
      const int width = i - last + 1;
      r = SquareTimes(r, width);
      r = Multiply(r, odd[((kLow >> last) & ((Word{1} << width) - 1)) >> 1]);
      i = last - 1;
    }
    return r;
  }

 private:
  static constexpr Word kLow = kModulusLow - 2;  // the exponent's lower 64 bits

  // The last bit of the window that starts at the one bit i: at most 4 bits,
  // ending in a one bit.
  static constexpr int WindowEnd(int i) {
    int last = i >= 3 ? i - 3 : 0;
    while (((kLow >> last) & 1) == 0) ++last;
    return last;
  }

  // How many of x, x^3, ..., x^15 the windows of kLow use.
  static constexpr int OddPowersNeeded() {
    int needed = 1;
    for (int i = 63; i >= 0;) {
      if (((kLow >> i) & 1) == 0) {
        --i;
        continue;
      }
      const int last = WindowEnd(i);
      const int index = static_cast<int>(((kLow >> last) & ((Word{1} << (i - last + 1)) - 1)) >> 1);
      needed = index + 1 > needed ? index + 1 : needed;
      i = last - 1;
    }
    return needed;
  }
  static constexpr int kOddPowers = OddPowersNeeded();

  // (high * 2^128 + low) mod m. The first fold by c leaves S = high * c + low
  // below 2^192, the second T = S's top word * c + S's low 128 bits below
  // 2^129 - 2^65; T's carry stands for c once more (no further carry, as T's
  // low part is then below 2^128 - 2^65), and one conditional subtraction ends
  // below m, since the value is below 2^128 < 2m.
  static Element Reduce(const Element& low, const Element& high) {
    const Element s0 = Kernel::Plus(Kernel::MultiplyWords(Kernel::Low(high), kComplement),
                                    FromWord(Kernel::Low(low)));
    const Element s1 =
        Kernel::Plus(Kernel::Plus(Kernel::MultiplyWords(Kernel::High(high), kComplement),
                                  FromWord(Kernel::High(s0))),
                     FromWord(Kernel::High(low)));
    const auto t = Kernel::Add(Kernel::Join(Kernel::Low(s1), Kernel::Low(s0)),
                               Kernel::MultiplyWords(Kernel::High(s1), kComplement));
    return ReduceOnce(Kernel::Plus(t.value, FromWord(kComplement & MaskOf(t.bit))));
  }
};

// The kernel of this build: the wide one where it exists (with its x86-64
// assembly there), unless the build asks for the portable arithmetic
// (VELMORA_PORTABLE_ARITHMETIC).
#if VELMORA_HAVE_X86_64_KERNEL && !defined(VELMORA_PORTABLE_ARITHMETIC)
using Kernel = X86_64Kernel;
#elif VELMORA_HAVE_WIDE_KERNEL && !defined(VELMORA_PORTABLE_ARITHMETIC)
using Kernel = WideKernel;
#else
using Kernel = PortableKernel;
#endif

}  // namespace fixed_field

using PrimeField = fixed_field::Field<fixed_field::Kernel, kDomainParameters.p>;
using OrderField = fixed_field::Field<fixed_field::Kernel, kDomainParameters.n>;

// x := x^-1 modulo F's modulus for a reduced x (0 gives 0): ModInverseConstantTime's
// result without an active modulus, in constant time. Never inlined: its
// values spill into its own frame, which lies below the caller's, where the
// exports' stack scrub reaches.
template <typename F>
__attribute__((noinline)) void InvertConstantTime(U128& x) {
  F::Store(F::Invert(F::Load(x)), x);
}

}  // namespace velmora
