// The wide arithmetic kernel: a U128 as one unsigned __int128 (two 64-bit
// words) in registers, products from 64x64->128-bit multiplies. Only where the
// compiler has unsigned __int128 (GCC and Clang on 64-bit targets); include
// it through lib/kernel.h. Routines come in two forms: on words (Wide, with
// the complement's low word c), for callers that keep values in registers,
// and on U128 over a Modulus record, as the portable kernel has them. All are
// constexpr; all but Inverse run in time independent of their operands'
// values, checked free of value-dependent branches in the machine code of
// GCC 12 and Clang 14 from -O1 up.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "lib/binary_inverse.h"
#include "lib/modulus.h"
#include "lib/u128.h"

#if !defined(__SIZEOF_INT128__)
#error "the wide kernel needs unsigned __int128"
#endif

static_assert(std::endian::native == std::endian::little,
              "two adjacent 32-bit limbs form one 64-bit word only on little-endian machines");

namespace velmora::wide {

using Word = std::uint64_t;
__extension__ typedef unsigned __int128 Wide;  // __extension__ keeps -Wpedantic quiet

constexpr Wide Load(const U128& x) {
  return std::bit_cast<Wide>(x);
}

constexpr U128 Store(Wide w) {
  return std::bit_cast<U128>(w);
}

constexpr Word Low(Wide w) {
  return static_cast<Word>(w);
}

constexpr Word High(Wide w) {
  return static_cast<Word>(w >> 64);
}

constexpr Wide Join(Word high, Word low) {
  return (Wide{high} << 64) | low;
}

// All ones for bit 1, zero for bit 0. The empty asm hides the value from the
// optimiser, so masked selects are not turned back into branches.
constexpr Word MaskOf(Word bit) {
  Word mask = Word{0} - bit;
  if (!std::is_constant_evaluated()) __asm__("" : "+r"(mask));
  return mask;
}

// ifSet where mask is all ones, ifClear where it is zero.
constexpr Wide Select(Word mask, Wide ifSet, Wide ifClear) {
  return Join((High(ifSet) & mask) | (High(ifClear) & ~mask),
              (Low(ifSet) & mask) | (Low(ifClear) & ~mask));
}

// x with both words masked.
constexpr Wide Masked(Wide x, Word mask) {
  return Join(High(x) & mask, Low(x) & mask);
}

// A 128-bit result and the bit that left it: the carry of a sum, the borrow
// of a difference. Both come from a comparison, which compilers turn into the
// carry flag (setc, adc, sbb), not a branch, from -O1 up; the overflow
// builtins become a branch at -O1.
struct Carried {
  Wide value;
  Word bit;
};

constexpr Carried AddWithCarry(Wide a, Wide b) {
  const Wide sum = a + b;
  return {sum, Word{sum < a}};
}

constexpr Carried SubtractWithBorrow(Wide a, Wide b) {
  return {a - b, Word{a < b}};
}

struct Product {
  Wide low;
  Wide high;
};

// a * b, all 256 bits, from four 64x64->128-bit multiplies.
constexpr Product Multiply(Wide a, Wide b) {
  const Word a0 = Low(a), a1 = High(a), b0 = Low(b), b1 = High(b);
  const Wide p00 = Wide{a0} * b0;
  const Wide p01 = Wide{a0} * b1;
  const Wide p10 = Wide{a1} * b0;
  const Wide p11 = Wide{a1} * b1;
  const Wide middle = Wide{High(p00)} + Low(p01) + Low(p10);  // below 3 * 2^64
  return {Join(Low(middle), Low(p00)), p11 + High(p01) + High(p10) + High(middle)};
}

// The complement as the word routines take it: its high word is zero for
// every modulus of the shape a Modulus record holds.
constexpr Word ComplementWord(const Modulus& m) {
  return Low(Load(m.complement));
}

// x - m when x >= m, else x; exact for any 128-bit x (below 2m). x >= m exactly
// when x + c carries, and x + c is then x - m modulo 2^128.
constexpr Wide SubtractModulusOnce(Wide x, Word c) {
  const Carried t = AddWithCarry(x, c);
  return Select(MaskOf(t.bit), t.value, x);
}

// One step of the loop "while V >= m, V := V - m" on the 129-bit V =
// carry * 2^128 + s. V >= m exactly when the carry or s + c carries, and
// V - m is then s + c, its carry cancelling one 2^128.
constexpr void SubtractModulusIfAbove(Carried& s, Word c) {
  const Carried t = AddWithCarry(s.value, c);
  s.value = Select(MaskOf(s.bit | t.bit), t.value, s.value);
  s.bit &= t.bit;
}

// (a + b) mod m for any a, b: the 129-bit sum is below 2^129 < 3m, so it loses
// m at most twice.
constexpr Wide AddModulo(Wide a, Wide b, Word c) {
  Carried s = AddWithCarry(a, b);
  SubtractModulusIfAbove(s, c);
  SubtractModulusIfAbove(s, c);
  return s.value;
}

// a - b, plus m when a < b. Adding m modulo 2^128 is subtracting c.
constexpr Wide SubtractModulo(Wide a, Wide b, Word c) {
  const Carried d = SubtractWithBorrow(a, b);
  return d.value - (c & MaskOf(d.bit));
}

// x / 2 mod m for reduced x: x + m when x is odd, as a 129-bit value, halves exactly.
constexpr Wide HalveModulo(Wide x, Wide m) {
  const Carried s = AddWithCarry(x, Masked(m, MaskOf(Low(x) & 1)));
  return (s.value >> 1) | (Wide{s.bit} << 127);
}

// (high * 2^128 + low) mod m. The first fold by c leaves S = high * c + low
// below 2^192, the second T = S's top word * c + S's low 128 bits below
// 2^129 - 2^65; T's carry stands for c once more (no further carry, as T's
// low part is then below 2^128 - 2^65), and one conditional subtraction ends
// below m, since the value is below 2^128 < 2m.
constexpr Wide Reduce(Product x, Word c) {
  const Wide s0 = Wide{Low(x.high)} * c + Low(x.low);
  const Wide s1 = Wide{High(x.high)} * c + High(s0) + High(x.low);
  Carried t = AddWithCarry(Join(Low(s1), Low(s0)), Wide{High(s1)} * c);
  t.value += c & MaskOf(t.bit);
  return SubtractModulusOnce(t.value, c);
}

// The steps of BinaryInverse on words.
struct InverseSteps {
  using Value = Wide;
  Wide m;
  Word c;

  constexpr Wide ModulusValue() const { return m; }
  static constexpr Wide One() { return 1; }
  static constexpr Wide Zero() { return 0; }
  static constexpr bool IsZero(Wide x) { return x == 0; }
  static constexpr bool IsEven(Wide x) { return (Low(x) & 1) == 0; }
  static constexpr bool Equal(Wide a, Wide b) { return a == b; }
  static constexpr bool Less(Wide a, Wide b) { return a < b; }
  static constexpr Wide Half(Wide x) { return x >> 1; }
  static constexpr Wide Minus(Wide a, Wide b) { return a - b; }
  constexpr Wide HalveModulo(Wide x) const { return wide::HalveModulo(x, m); }
  constexpr Wide SubtractModulo(Wide a, Wide b) const { return wide::SubtractModulo(a, b, c); }
};

// The routines on U128 values and a Modulus record; the same results as the
// portable kernel's routines of the same names.

constexpr U256 FullProduct(const U128& a, const U128& b) {
  const Product p = Multiply(Load(a), Load(b));
  return {Store(p.low), Store(p.high)};
}

constexpr U128 ReduceOnce(const U128& x, const Modulus& m) {
  return Store(SubtractModulusOnce(Load(x), ComplementWord(m)));
}

constexpr U128 Add(const U128& a, const U128& b, const Modulus& m) {
  return Store(AddModulo(Load(a), Load(b), ComplementWord(m)));
}

constexpr U128 Subtract(const U128& a, const U128& b, const Modulus& m) {
  return Store(SubtractModulo(Load(a), Load(b), ComplementWord(m)));
}

constexpr U128 Halve(const U128& x, const Modulus& m) {
  return Store(HalveModulo(Load(x), Load(m.modulus)));
}

constexpr U128 ReduceWide(const U256& x, const Modulus& m) {
  return Store(Reduce({Load(x.low), Load(x.high)}, ComplementWord(m)));
}

constexpr U128 Multiply(const U128& a, const U128& b, const Modulus& m) {
  return Store(Reduce(Multiply(Load(a), Load(b)), ComplementWord(m)));
}

constexpr U128 Inverse(const U128& x, const Modulus& m) {
  return Store(BinaryInverse(InverseSteps{Load(m.modulus), ComplementWord(m)}, Load(x)));
}

}  // namespace velmora::wide
