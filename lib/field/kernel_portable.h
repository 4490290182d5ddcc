// The portable kernel's words: a 128-bit value as two 64-bit words, each
// 64x64-bit product built from four 32x32->64-bit multiplies, the widest a
// 32-bit x86 has; it compiles everywhere (the only kernel where the compiler
// has no unsigned __int128). The arithmetic over these words is
// lib/field/kernel_arithmetic.h's; PortableKernel is the kernel.
#pragma once

#include <cstdint>
#include <type_traits>

#if defined(__i386__)
#include <x86intrin.h>
#endif

#include "lib/field/curve_moduli.h"
#include "lib/field/kernel_arithmetic.h"
#include "lib/field/kernel_i686.h"
#include "lib/field/u128.h"

namespace velmora {

struct PortableWords {
  using Word = std::uint64_t;
  struct Element {
    Word low;
    Word high;
  };
  struct Carried {
    Element value;
    Word bit;  // the carry of a sum, the borrow of a difference
  };

  static constexpr Element Load(const U128& x) {
    return {Word{x.limb[0]} | Word{x.limb[1]} << 32, Word{x.limb[2]} | Word{x.limb[3]} << 32};
  }
  static constexpr U128 Store(const Element& e) {
    return {{static_cast<std::uint32_t>(e.low), static_cast<std::uint32_t>(e.low >> 32),
             static_cast<std::uint32_t>(e.high), static_cast<std::uint32_t>(e.high >> 32)}};
  }
  static constexpr Element Join(Word high, Word low) { return {low, high}; }
  static constexpr Word Low(const Element& e) { return e.low; }
  static constexpr Word High(const Element& e) { return e.high; }

  // a * b, all 128 bits.
  static constexpr Element MultiplyWords(Word a, Word b) {
    const Word a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const Word p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const Word middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);  // < 3 * 2^32
    return {(middle << 32) | (p00 & 0xffffffffu), p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32)};
  }
  // Carries and borrows from comparisons, which compilers turn into the carry
  // flag rather than a branch where a word fits a register. On i686 they do
  // not (a 64-bit comparison there may branch), so the limbs go through the
  // carry flag's own intrinsics (adc, sbb).
  static constexpr Carried AddWithCarry(const Element& a, const Element& b) {
#if defined(__i386__)
    if (!std::is_constant_evaluated()) {
      unsigned int r[4];
      unsigned char c = _addcarry_u32(0, Limb(a.low, 0), Limb(b.low, 0), &r[0]);
      c = _addcarry_u32(c, Limb(a.low, 1), Limb(b.low, 1), &r[1]);
      c = _addcarry_u32(c, Limb(a.high, 0), Limb(b.high, 0), &r[2]);
      c = _addcarry_u32(c, Limb(a.high, 1), Limb(b.high, 1), &r[3]);
      return {{r[0] | Word{r[1]} << 32, r[2] | Word{r[3]} << 32}, c};
    }
#endif
    const Word low = a.low + b.low;
    const Word lowCarry = low < a.low;
    const Word partial = a.high + b.high;
    const Word high = partial + lowCarry;
    return {{low, high}, Word{partial < a.high} | Word{high < partial}};
  }
#if VELMORA_HAVE_I686_KERNEL
  // p's and n's products in i686 assembly (lib/field/kernel_i686.h), for
  // fixed_field::Field, where the modulus is known when compiling; other
  // moduli take the general steps.
  static constexpr bool SameModulus(const U128& a, const U128& b) {
    return a.limb[0] == b.limb[0] && a.limb[1] == b.limb[1] && a.limb[2] == b.limb[2] &&
           a.limb[3] == b.limb[3];
  }
  static constexpr bool HasProductsFor(const U128& m) {
    return SameModulus(m, kFieldPrime) || SameModulus(m, kGroupOrder);
  }
  // p's sums too: the compiler's code for the same steps on 64-bit words
  // split in two takes more instructions and more room (docs/performance.md).
  static constexpr bool HasSumsFor(const U128& m) {
    return SameModulus(m, kFieldPrime);
  }
  static Element AddModuloPrime(const Element& a, const Element& b) {
    Element r;
    i686::AddModuloP(&r, &a, &b);
    return r;
  }
  static Element TripleModuloPrime(const Element& a) {
    Element r;
    i686::TripleModuloP(&r, &a);
    return r;
  }
  static Element SubtractModuloPrime(const Element& a, const Element& b) {
    Element r;
    i686::SubtractModuloP(&r, &a, &b);
    return r;
  }
  static Element HalveModuloPrime(const Element& a) {
    Element r;
    i686::HalveModuloP(&r, &a);
    return r;
  }
  template <U128 kModulus>
  static Element MultiplyModuloFixed(const Element& a, const Element& b) {
    Element r;
    if constexpr (SameModulus(kModulus, kFieldPrime)) {
      i686::MultiplyModuloP(&r, &a, &b);
    } else {
      static_assert(SameModulus(kModulus, kGroupOrder));
      i686::MultiplyModuloN(&r, &a, &b);
    }
    return r;
  }
  template <U128 kModulus>
  static Element SquareModuloFixed(const Element& a) {
    Element r;
    if constexpr (SameModulus(kModulus, kFieldPrime)) {
      i686::SquareModuloP(&r, &a);
    } else {
      static_assert(SameModulus(kModulus, kGroupOrder));
      i686::SquareModuloN(&r, &a);
    }
    return r;
  }
#endif

  static constexpr Carried SubtractWithBorrow(const Element& a, const Element& b) {
#if defined(__i386__)
    if (!std::is_constant_evaluated()) {
      unsigned int r[4];
      unsigned char c = _subborrow_u32(0, Limb(a.low, 0), Limb(b.low, 0), &r[0]);
      c = _subborrow_u32(c, Limb(a.low, 1), Limb(b.low, 1), &r[1]);
      c = _subborrow_u32(c, Limb(a.high, 0), Limb(b.high, 0), &r[2]);
      c = _subborrow_u32(c, Limb(a.high, 1), Limb(b.high, 1), &r[3]);
      return {{r[0] | Word{r[1]} << 32, r[2] | Word{r[3]} << 32}, c};
    }
#endif
    const Word low = a.low - b.low;
    const Word lowBorrow = a.low < b.low;
    const Word partial = a.high - b.high;
    const Word high = partial - lowBorrow;
    return {{low, high}, Word{a.high < b.high} | Word{partial < lowBorrow}};
  }

 private:
  static constexpr unsigned int Limb(Word w, int i) {
    return static_cast<unsigned int>(w >> (32 * i));
  }
};

using PortableKernel = Kernel<PortableWords>;

}  // namespace velmora
