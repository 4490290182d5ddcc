/*
 * Does modular arithmetic on Integer128 values, which are 16 big-endian bytes with x[0] the most
 * significant. Each value is converted to four little-endian 32-bit limbs. Every operation is
 * built from AddReduce, a doubling or addition followed by at most one subtraction of m, so each
 * input must already be below m.
 */
#include "tools/velmora/formats/public_arithmetic.h"

namespace velmora::formats {
namespace {

// Little-endian 32-bit limbs, for the carries.
struct Limbs {
  std::uint32_t word[4];
};

Limbs ToLimbs(const Integer128& x) {
  Limbs limbs{};
  // x[15] lands in bits 0 to 7 of word[0], and x[0] lands in bits 24 to 31 of word[3].
  for (int i = 0; i < 16; ++i)
    limbs.word[(15 - i) / 4] |= std::uint32_t{x[i]} << (8 * ((15 - i) % 4));
  return limbs;
}

Integer128 FromLimbs(const Limbs& limbs) {
  Integer128 x{};
  for (int i = 0; i < 16; ++i)
    x[i] = static_cast<std::uint8_t>(limbs.word[(15 - i) / 4] >> (8 * ((15 - i) % 4)));
  return x;
}

bool AtLeast(const Limbs& a, const Limbs& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.word[i] != b.word[i]) return a.word[i] > b.word[i];
  }
  // Equal counts as "at least", so a sum equal to m reduces to 0.
  return true;
}

void Subtract(Limbs& a, const Limbs& b) {
  std::uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    // When the subtraction goes below zero, d wraps around 2^64 and bit 32 is set. For example, 0
    // - 1 gives low word 0xFFFFFFFF and borrow 1. The final borrow is dropped, which cancels a
    // carry out of AddReduce.
    const std::uint64_t d = std::uint64_t{a.word[i]} - b.word[i] - borrow;
    a.word[i] = static_cast<std::uint32_t>(d);
    borrow = (d >> 32) & 1;
  }
}

// a := (a + b + bit) mod m, for a, b below m and bit 0 or 1: the sum is below
// 2m, so one subtraction reduces it; a carry out of 128 bits means it is due.
void AddReduce(Limbs& a, const Limbs& b, std::uint32_t bit, const Limbs& m) {
  std::uint64_t carry = bit;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t s = std::uint64_t{a.word[i]} + b.word[i] + carry;
    a.word[i] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  if (carry != 0 || AtLeast(a, m)) Subtract(a, m);
}

}  // namespace

int CompareIntegersVar(const Integer128& a, const Integer128& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Horner's rule one bit at a time, most significant first: r = 2r + bit mod m. For bytes {0x07}
// and m = 5, the last three bits take r from 1 to 3 to 7, and 7 reduces to 2. No bytes at all give
// 0.
Integer128 ReduceBytesVar(std::span<const std::uint8_t> bytes, const Integer128& m) {
  const Limbs modulus = ToLimbs(m);
  Limbs r{};
  for (std::uint8_t byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const Limbs twice = r;
      AddReduce(r, twice, (byte >> bit) & 1u, modulus);
    }
  }
  return FromLimbs(r);
}

Integer128 AddModuloVar(const Integer128& a, const Integer128& b, const Integer128& m) {
  Limbs sum = ToLimbs(a);
  AddReduce(sum, ToLimbs(b), 0, ToLimbs(m));
  return FromLimbs(sum);
}

// Double-and-add over a's 128 bits, most significant first. For a = 3, b = 4 and m = 5: r becomes
// 4, then doubles to 8, which reduces to 3, then adds 4 to make 7, which reduces to 2, the value
// of 12 mod 5.
Integer128 MultiplyModuloVar(const Integer128& a, const Integer128& b, const Integer128& m) {
  const Limbs modulus = ToLimbs(m), addend = ToLimbs(b);
  Limbs r{};
  for (std::uint8_t byte : a) {
    for (int bit = 7; bit >= 0; --bit) {
      const Limbs twice = r;
      AddReduce(r, twice, 0, modulus);
      if (((byte >> bit) & 1u) != 0) AddReduce(r, addend, 0, modulus);
    }
  }
  return FromLimbs(r);
}

}  // namespace velmora::formats
