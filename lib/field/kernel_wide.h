// The wide kernel's words: a 128-bit value as one unsigned __int128 in
// registers, 64x64->128-bit products in one instruction. Only where the
// compiler has that type (GCC and Clang on 64-bit targets); include it through
// lib/field/kernel.h. The arithmetic over these words is lib/field/kernel_arithmetic.h's;
// WideKernel is the kernel, which on x86-64 runs its multiply, square, add and
// subtract in assembly (X86_64Words) and WideCKernel the same steps in C. Checked
// free of value-dependent branches in the machine code of GCC 12 and Clang 14
// from -O1 up.
#pragma once

#include <bit>
#include <cstdint>

#include "lib/field/kernel_arithmetic.h"
#include "lib/field/kernel_x86_64.h"
#include "lib/field/u128.h"

#if !defined(__SIZEOF_INT128__)
#error "the wide kernel needs unsigned __int128"
#endif

static_assert(std::endian::native == std::endian::little,
              "two adjacent 32-bit limbs form one 64-bit word only on little-endian machines");

namespace velmora {

struct WideWords {
  using Word = std::uint64_t;
  __extension__ typedef unsigned __int128 Element;  // __extension__ keeps -Wpedantic quiet
  struct Carried {
    Element value;
    Word bit;
  };

  static constexpr Element Load(const U128& x) { return std::bit_cast<Element>(x); }
  static constexpr U128 Store(Element e) { return std::bit_cast<U128>(e); }
  static constexpr Element Join(Word high, Word low) { return (Element{high} << 64) | low; }
  static constexpr Word Low(Element e) { return static_cast<Word>(e); }
  static constexpr Word High(Element e) { return static_cast<Word>(e >> 64); }

  static constexpr Element MultiplyWords(Word a, Word b) { return Element{a} * b; }
  // Carries and borrows from comparisons, which compilers turn into the carry
  // flag (setc, adc, sbb), not a branch, from -O1 up; the overflow builtins
  // become a branch at -O1.
  static constexpr Carried AddWithCarry(Element a, Element b) {
    const Element sum = a + b;
    return {sum, Word{sum < a}};
  }
  static constexpr Carried SubtractWithBorrow(Element a, Element b) { return {a - b, Word{a < b}}; }
};

#if VELMORA_HAVE_X86_64_KERNEL
// The wide words with the assembly of lib/field/kernel_x86_64.h as the fast form of
// the modular multiply, square, add and subtract.
struct X86_64Words : WideWords {
  static Element AssemblyMultiplyModulo(Element a, Element b, Word c) {
    return Joined(x86_64::MultiplyModulo(Split(a), Split(b), c));
  }
  static Element AssemblySquareModulo(Element a, Word c) {
    return Joined(x86_64::SquareModulo(Split(a), c));
  }
  static Element AssemblyAddReduced(Element a, Element b, Word c) {
    return Joined(x86_64::AddReduced(Split(a), Split(b), c));
  }
  static Element AssemblySubtractModulo(Element a, Element b, Word c) {
    return Joined(x86_64::SubtractModulo(Split(a), Split(b), c));
  }

 protected:
  static x86_64::Words Split(Element w) { return {Low(w), High(w)}; }
  static Element Joined(x86_64::Words w) { return Join(w.high, w.low); }
};

// The same with the multiply and square on BMI2's MULX, for processors that
// have it (CpuHas(kCpuBmi2)): fewer instructions per product
// (docs/performance.md).
struct X86_64MulxWords : X86_64Words {
  static Element AssemblyMultiplyModulo(Element a, Element b, Word c) {
    return Joined(x86_64::MultiplyModuloMulx(Split(a), Split(b), c));
  }
  static Element AssemblySquareModulo(Element a, Word c) {
    return Joined(x86_64::SquareModuloMulx(Split(a), c));
  }
  static Element AssemblyMultiplyLoose(Element a, Element b, Word c) {
    return Joined(x86_64::MultiplyLooseMulx(Split(a), Split(b), c));
  }
  static Element AssemblySquareLoose(Element a, Word c) {
    return Joined(x86_64::SquareLooseMulx(Split(a), c));
  }
  static Element AssemblyAddLoose(Element a, Element b, Word c) {
    return Joined(x86_64::AddLoose(Split(a), Split(b), c));
  }
  static Element AssemblyTripleLoose(Element a, Word c) {
    return Joined(x86_64::TripleLooseMulx(Split(a), c));
  }
};

using WideKernel = Kernel<X86_64Words>;
using MulxKernel = Kernel<X86_64MulxWords>;
using WideCKernel = Kernel<WideWords>;
#else
using WideKernel = Kernel<WideWords>;
#endif

}  // namespace velmora
