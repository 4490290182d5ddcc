// The one walk of an inversion's exponent, x^-1 = x^(m - 2) for a fixed
// modulus m whose upper 64 bits are all ones: Field::Invert walks one chain,
// InvertPair two side by side. The exponent is public, so its bits choose the
// steps and the table entries, never the values: constant time.
#pragma once

#include <array>
#include <cstdint>

namespace velmora::fixed_field {

// The lower 64 bits of an exponent m - 2 cut into sliding windows of up to 4
// bits, each ending in a one bit. windowAt[i] is 1 + j where a window ending at
// bit i multiplies in x^(2j + 1), else 0; oddPowers: how many of x, x^3, ...,
// x^15 they use.
struct InversionWindows {
  std::array<std::uint8_t, 64> windowAt{};
  int oddPowers = 1;
};

constexpr InversionWindows InversionWindowsOf(std::uint64_t low) {
  InversionWindows result;
  int i = 63;
  while (i >= 0) {
    if (((low >> i) & 1) == 0) {
      --i;
      continue;
    }
    int last = i >= 3 ? i - 3 : 0;
    while (((low >> last) & 1) == 0) ++last;
    const int index =
        static_cast<int>(((low >> last) & ((std::uint64_t{1} << (i - last + 1)) - 1)) >> 1);
    result.windowAt[last] = static_cast<std::uint8_t>(index + 1);
    if (index + 1 > result.oddPowers) result.oddPowers = index + 1;
    i = last - 1;
  }
  return result;
}

// One inversion in flight over the fixed field F (fixed_field::Field): the odd
// powers its windows use and the running power r. Every step but the last is
// loose (lib/field/kernel_arithmetic.h), which shortens the chain.
template <typename F>
struct InversionChain {
  using Element = typename F::Element;
  static constexpr InversionWindows kWindows = InversionWindowsOf(F::kModulusLow - 2);

  Element odd[8];  // x^(2i + 1), as far as the windows need them
  Element x2;      // x^2
  Element r;       // the power so far
  Element marked;  // r as it was at the start of a run of squarings

  constexpr explicit InversionChain(const Element& x) : x2(F::SquareLoose(x)) { odd[0] = x; }
  constexpr void OddPower(int i) {
    if (i < kWindows.oddPowers) odd[i] = F::MultiplyLoose(odd[i - 1], x2);
  }
  constexpr void StartOnes() { r = F::MultiplyLoose(x2, odd[0]); }  // x^(2^2 - 1)
  constexpr void Mark() { marked = r; }
  constexpr void Square() { r = F::SquareLoose(r); }
  constexpr void MultiplyMarked() { r = F::MultiplyLoose(r, marked); }
  // r := r x^(2 power + 1); nothing for a negative power.
  constexpr void MultiplyOdd(int power) {
    if (power >= 0) r = F::MultiplyLoose(r, odd[power]);
  }
  // x^-1, reduced; 0 for 0.
  constexpr Element Result() const { return F::ReduceOnce(r); }
};

// The walk of the exponents' lower 64 bits for a set of chains, most
// significant first: square down to bit end[e], then multiply each chain c
// whose window ends there by its odd power power[c][e] (-1: none there). Sized
// to the exponents, so the tables the compiled walk reads are a few dozen
// bytes.
template <int kChains, int kCount>
struct WindowSteps {
  std::uint8_t end[kCount];
  std::int8_t power[kChains][kCount];
};

template <typename... Chain>
constexpr int WindowEndCount() {
  int count = 0;
  for (int bit = 63; bit >= 0; --bit) count += ((Chain::kWindows.windowAt[bit] != 0) || ...);
  return count;
}

template <typename... Chain>
inline constexpr auto kWindowSteps = [] {
  WindowSteps<sizeof...(Chain), WindowEndCount<Chain...>()> steps{};
  const InversionWindows* const windows[] = {&Chain::kWindows...};
  int e = 0;
  for (int bit = 63; bit >= 0; --bit) {
    if (((Chain::kWindows.windowAt[bit] == 0) && ...)) continue;
    steps.end[e] = static_cast<std::uint8_t>(bit);
    for (int c = 0; c < static_cast<int>(sizeof...(Chain)); ++c) {
      steps.power[c][e] = static_cast<std::int8_t>(windows[c]->windowAt[bit] - 1);
    }
    ++e;
  }
  return steps;
}();

// Walks every chain through its exponent, step by step in alternation: each
// alone is a run of about 130 dependent squarings that leaves the multiplier
// idle for most of every step, so two walked together cost little more than
// one. The upper 64 bits, all ones: x^(2^64 - 1) by doubling the run of ones
// (2, 4, ..., 64 of them) from x^3; the lower 64: one squaring per bit, a
// product where a window ends. About 127 squarings and 27 products for n, 17
// for p.
template <typename... Chain>
__attribute__((always_inline)) constexpr void WalkInversion(Chain&... chain) {
  for (int i = 1; i < 8; ++i) (chain.OddPower(i), ...);
  (chain.StartOnes(), ...);
  for (int ones = 2; ones < 64; ones *= 2) {
    (chain.Mark(), ...);
    for (int i = 0; i < ones; ++i) (chain.Square(), ...);
    (chain.MultiplyMarked(), ...);
  }
  constexpr const auto& kSteps = kWindowSteps<Chain...>;
  int bit = 63;
  for (int e = 0; e < WindowEndCount<Chain...>(); ++e) {
    for (; bit >= kSteps.end[e]; --bit) (chain.Square(), ...);
    int c = 0;
    (chain.MultiplyOdd(kSteps.power[c++][e]), ...);
  }
  for (; bit >= 0; --bit) (chain.Square(), ...);
}

}  // namespace velmora::fixed_field
