// The two word kernels under FixedField (lib/fixed_field.h): 128-bit values
// with the carries, products and masked selections the field routines are
// written in. Everything is inline and branch-free, so a field routine
// compiles into its caller's straight-line code.
//
// WideKernel holds a value in one unsigned __int128 and multiplies 64x64->128
// bits in one instruction; it exists where the compiler has that type (GCC and
// Clang on 64-bit targets). PortableKernel holds two 64-bit words and builds
// each 64x64-bit product from four 32x32->64-bit multiplies, the widest a
// 32-bit x86 has; it compiles everywhere.
#pragma once

#include <cstdint>
#include <cstring>

#include "lib/u128.h"

#if defined(__SIZEOF_INT128__)
#define VELMORA_HAVE_WIDE_KERNEL 1
#else
#define VELMORA_HAVE_WIDE_KERNEL 0
#endif

namespace velmora::fixed_field {

using Word = std::uint64_t;

// All ones for bit 1, zero for bit 0. The empty asm hides the value from the
// optimiser, so masked selects are not turned back into branches.
inline Word MaskOf(Word bit) {
  Word mask = Word{0} - bit;
  __asm__("" : "+r"(mask));
  return mask;
}

struct PortableKernel {
  struct Element {
    Word low;
    Word high;
  };
  struct Carried {
    Element value;
    Word bit;  // the carry of a sum, the borrow of a difference
  };

  static Element Load(const U128& x) {
    Element e;
    std::memcpy(&e.low, x.limb, 8);
    std::memcpy(&e.high, x.limb + 2, 8);
    return e;
  }
  static void Store(const Element& e, U128& x) {
    std::memcpy(x.limb, &e.low, 8);
    std::memcpy(x.limb + 2, &e.high, 8);
  }
  static constexpr Element Join(Word high, Word low) { return {low, high}; }
  static constexpr Word Low(const Element& e) { return e.low; }
  static constexpr Word High(const Element& e) { return e.high; }

  // a * b, all 128 bits.
  static Element MultiplyWords(Word a, Word b) {
    const Word a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const Word p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const Word middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);  // < 3 * 2^32
    return {(middle << 32) | (p00 & 0xffffffffu), p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32)};
  }
  // Carries and borrows come from the top bits of the operands and the result,
  // taken from the upper 32-bit halves: GCC for i686 turns a 64-bit `<` into a
  // branch, and on secret values that branch leaks their order.
  static Word TopBit(Word x) { return static_cast<std::uint32_t>(x >> 32) >> 31; }
  static Word CarryOut(Word a, Word b, Word sum) {
    const std::uint32_t x = a >> 32, y = b >> 32, z = sum >> 32;
    return ((x & y) | ((x | y) & ~z)) >> 31;
  }
  static Word BorrowOut(Word a, Word b, Word difference) {
    const std::uint32_t x = a >> 32, y = b >> 32, z = difference >> 32;
    return ((~x & y) | (~(x ^ y) & z)) >> 31;
  }
  static Carried Add(const Element& a, const Element& b) {
    const Word low = a.low + b.low;
    const Word lowCarry = CarryOut(a.low, b.low, low);
    const Word partial = a.high + b.high;
    const Word high = partial + lowCarry;
    // Adding the carry overflows only an all-ones word, which becomes zero.
    return {{low, high}, CarryOut(a.high, b.high, partial) | TopBit(partial & ~high)};
  }
  static Carried Subtract(const Element& a, const Element& b) {
    const Word low = a.low - b.low;
    const Word lowBorrow = BorrowOut(a.low, b.low, low);
    const Word partial = a.high - b.high;
    const Word high = partial - lowBorrow;
    // Subtracting the borrow underflows only zero, which becomes all ones.
    return {{low, high}, BorrowOut(a.high, b.high, partial) | TopBit(~partial & high)};
  }
  // a + b modulo 2^128.
  static Element Plus(const Element& a, const Element& b) { return Add(a, b).value; }
  static Element Minus(const Element& a, const Element& b) { return Subtract(a, b).value; }
  // x / 2 with `top` as the new bit 127.
  static Element HalfWithTop(const Element& x, Word top) {
    return {(x.low >> 1) | (x.high << 63), (x.high >> 1) | (top << 63)};
  }
  static Element Select(Word mask, const Element& ifSet, const Element& ifClear) {
    return {(ifSet.low & mask) | (ifClear.low & ~mask),
            (ifSet.high & mask) | (ifClear.high & ~mask)};
  }
  static Element Masked(const Element& x, Word mask) { return {x.low & mask, x.high & mask}; }
  static Word NonzeroBit(const Element& x) {
    const Word any = x.low | x.high;
    return (any | (Word{0} - any)) >> 63;
  }
};

#if VELMORA_HAVE_WIDE_KERNEL
struct WideKernel {
  __extension__ typedef unsigned __int128 Element;  // __extension__ keeps -Wpedantic quiet
  struct Carried {
    Element value;
    Word bit;
  };

  static Element Load(const U128& x) {
    Element e;
    std::memcpy(&e, x.limb, sizeof e);
    return e;
  }
  static void Store(Element e, U128& x) { std::memcpy(x.limb, &e, sizeof e); }
  static constexpr Element Join(Word high, Word low) { return (Element{high} << 64) | low; }
  static constexpr Word Low(Element e) { return static_cast<Word>(e); }
  static constexpr Word High(Element e) { return static_cast<Word>(e >> 64); }

  static Element MultiplyWords(Word a, Word b) { return Element{a} * b; }
  // Carries and borrows from comparisons, which compilers turn into the carry
  // flag (adc, sbb, setc) rather than a branch.
  static Carried Add(Element a, Element b) {
    const Element sum = a + b;
    return {sum, Word{sum < a}};
  }
  static Carried Subtract(Element a, Element b) { return {a - b, Word{a < b}}; }
  static Element Plus(Element a, Element b) { return a + b; }
  static Element Minus(Element a, Element b) { return a - b; }
  static Element HalfWithTop(Element x, Word top) { return (x >> 1) | (Element{top} << 127); }
  static Element Select(Word mask, Element ifSet, Element ifClear) {
    return Join((High(ifSet) & mask) | (High(ifClear) & ~mask),
                (Low(ifSet) & mask) | (Low(ifClear) & ~mask));
  }
  static Element Masked(Element x, Word mask) { return Join(High(x) & mask, Low(x) & mask); }
  static Word NonzeroBit(Element x) {
    const Word any = Low(x) | High(x);
    return (any | (Word{0} - any)) >> 63;
  }
};
#endif

}  // namespace velmora::fixed_field
