// The 64-bit path of the modular arithmetic: values travel as two 64-bit words
// in registers, products come from 64x64->128-bit multiplies, and the folds by
// the complement c < 2^64 and every conditional subtraction are straight-line
// code with masks. Of the scratch records only m and c in modularScratch are
// used; the buffers the portable path needs stay zero.

#include "lib/contract.h"
#include "lib/modular_arithmetic.h"
#include "lib/u128_words.h"

namespace velmora {
namespace {

using words::AddWithCarry;
using words::Carried;
using words::Join;
using words::Load;
using words::Low;
using words::Masked;
using words::MaskOf;
using words::Select;
using words::Store;
using words::SubtractWithBorrow;
using words::Wide;
using words::Word;

inline Wide Modulus() {
  return Load(modularScratch.modulus);
}

// c's low word: its high word is zero for every modulus this arithmetic takes.
inline Word Complement() {
  return words::Low(Load(modularScratch.complement));
}

// x - m when x >= m, else x; exact for any 128-bit x (below 2m). x >= m exactly
// when x + c carries, and x + c is then x - m modulo 2^128.
inline Wide SubtractModulusOnce(Wide x, Word c) {
  const Carried t = AddWithCarry(x, c);
  return Select(MaskOf(t.bit), t.value, x);
}

// One step of the loop "while V >= m, V := V - m" on the 129-bit V =
// carry * 2^128 + s. V >= m exactly when the carry or s + c carries, and
// V - m is then s + c, its carry cancelling one 2^128.
inline void SubtractModulusIfAbove(Carried& s, Word c) {
  const Carried t = AddWithCarry(s.value, c);
  s.value = Select(MaskOf(s.bit | t.bit), t.value, s.value);
  s.bit &= t.bit;
}

// (a + b) mod m for any a, b: the 129-bit sum is below 2^129 < 3m, so it loses
// m at most twice.
inline Wide AddModulo(Wide a, Wide b, Word c) {
  Carried s = AddWithCarry(a, b);
  SubtractModulusIfAbove(s, c);
  SubtractModulusIfAbove(s, c);
  return s.value;
}

// a - b, plus m when a < b. Adding m modulo 2^128 is subtracting c.
inline Wide SubtractModulo(Wide a, Wide b, Word c) {
  const Carried d = SubtractWithBorrow(a, b);
  return d.value - (c & MaskOf(d.bit));
}

// x / 2 mod m for reduced x: x + m when x is odd, as a 129-bit value, halves exactly.
inline Wide Halve(Wide x, Wide m) {
  const Carried s = AddWithCarry(x, Masked(m, MaskOf(Low(x) & 1)));
  return (s.value >> 1) | (Wide{s.bit} << 127);
}

// (high * 2^128 + low) mod m. The first fold by c leaves S = high * c + low
// below 2^192, the second T = S's top word * c + S's low 128 bits below
// 2^129 - 2^65; T's carry stands for c once more (no further carry, as T's
// low part is then below 2^128 - 2^65), and one conditional subtraction ends
// below m, since the value is below 2^128 < 2m.
inline Wide Reduce(words::Product x, Word c) {
  const Wide s0 = Wide{Low(x.high)} * c + Low(x.low);
  const Wide s1 = Wide{words::High(x.high)} * c + words::High(s0) + words::High(x.low);
  Carried t = AddWithCarry(Join(Low(s1), Low(s0)), Wide{words::High(s1)} * c);
  t.value += c & MaskOf(t.bit);
  return SubtractModulusOnce(t.value, c);
}

}  // namespace

void SelectModulus(const U128& modulus) {
  VELMORA_EXPECTS((modulus.limb[0] & 1u) == 1u);
  VELMORA_EXPECTS(modulus.limb[2] == 0xffffffff && modulus.limb[3] == 0xffffffff);
  modularScratch.modulus = modulus;
  Store(Wide{0} - Load(modulus), modularScratch.complement);
}

void ModReduceOnce(U128& x) {
  VELMORA_EXPECTS(ModulusSelected());
  Store(SubtractModulusOnce(Load(x), Complement()), x);
}

void ModAdd(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  Store(AddModulo(Load(a), Load(b), Complement()), out);
}

void ModAddWord(const U128& a, std::uint32_t w, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  Store(AddModulo(Load(a), Wide{w}, Complement()), out);
}

void ModSub(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  Store(SubtractModulo(Load(a), Load(b), Complement()), out);
}

void ModHalve(U128& x) {
  VELMORA_EXPECTS(ModIsReduced(x));
  Store(Halve(Load(x), Modulus()), x);
}

void ModReduceWide(const U256& x, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  VELMORA_EXPECTS(!Overlap(out, x.high));
  Store(Reduce({Load(x.low), Load(x.high)}, Complement()), out);
}

void ModMul(const U128& a, const U128& b, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  Store(Reduce(words::Multiply(Load(a), Load(b)), Complement()), out);
}

void ModInverse(U128& x) {
  VELMORA_EXPECTS(ModulusSelected());
  // Binary extended Euclid, as the portable path runs it, on words in registers;
  // throughout x1 * x = u and x2 * x = v (mod m).
  const Wide m = Modulus();
  const Word c = Complement();
  Wide u = Load(x), v = m, x1 = 1, x2 = 0;
  while (u != 0) {
    while ((Low(u) & 1) == 0) {
      u >>= 1;
      x1 = Halve(x1, m);
    }
    while ((Low(v) & 1) == 0) {
      v >>= 1;
      x2 = Halve(x2, m);
    }
    if (u == v) break;
    if (u > v) {
      u -= v;
      x1 = SubtractModulo(x1, x2, c);
    } else {
      v -= u;
      x2 = SubtractModulo(x2, x1, c);
    }
  }
  Store(x2, x);
}

void DigestToScalar(std::span<const std::uint8_t, 20> digest, U128& out) {
  VELMORA_EXPECTS(ModulusSelected());
  // Byte 0 is the most significant of the 160 bits.
  Wide high = 0, low = 0;
  for (int i = 0; i < 4; ++i) high = (high << 8) | digest[i];
  for (int i = 4; i < 20; ++i) low = (low << 8) | digest[i];
  Store(Reduce({low, high}, Complement()), out);
}

}  // namespace velmora
