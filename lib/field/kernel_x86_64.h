// The wide kernel's modular multiply, square, add and subtract in x86-64
// assembly, its fast form of the routines of the same names in
// lib/field/kernel_arithmetic.h (X86_64Words in lib/field/kernel_wide.h binds them): what
// the compiler makes of the same steps in unsigned __int128 costs more
// instructions (zeroed high words added with adc, masks moved through spare
// registers; docs/performance.md). Straight-line code: the carries become masks or cmov,
// never a branch, so the routines keep the kernel's constant time. Include it
// through lib/field/kernel_wide.h.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#define VELMORA_HAVE_X86_64_KERNEL 1
#else
#define VELMORA_HAVE_X86_64_KERNEL 0
#endif

#if VELMORA_HAVE_X86_64_KERNEL
namespace velmora::x86_64 {

using Word = std::uint64_t;

// A 128-bit value as its low and high words.
struct Words {
  Word low, high;
};

// (r3:r2:r1:r0) mod m into r1:r0, c = 2^128 - m below 2^64: the upper half
// folded twice by c, the last carry once more, then one conditional subtraction
// of m (the steps of wide::Reduce). Uses rax, rdx and r2, r3.
#define VELMORA_X86_64_REDUCE                                                            \
  /* S = r3:r2 * c + r1:r0 below 2^192: s0 = r2 * c + r0 ... */                          \
  "movq %[r2], %%rax\n\t"                                                                \
  "mulq %[c]\n\t"                                                                        \
  "addq %%rax, %[r0]\n\t"                                                                \
  "adcq $0, %%rdx\n\t"                                                                   \
  "movq %%rdx, %[r2]\n\t" /* ... s1 = r3 * c + s0's top + r1, below 2^128. */            \
  "movq %[r3], %%rax\n\t"                                                                \
  "mulq %[c]\n\t"                                                                        \
  "addq %[r2], %%rax\n\t"                                                                \
  "adcq $0, %%rdx\n\t"                                                                   \
  "addq %%rax, %[r1]\n\t"                                                                \
  "adcq $0, %%rdx\n\t" /* T = r1:r0 + s1's top * c; its carry stands for c once more. */ \
  "movq %%rdx, %%rax\n\t"                                                                \
  "mulq %[c]\n\t"                                                                        \
  "addq %%rax, %[r0]\n\t"                                                                \
  "adcq %%rdx, %[r1]\n\t"                                                                \
  "sbbq %[r2], %[r2]\n\t"                                                                \
  "andq %[c], %[r2]\n\t"                                                                 \
  "addq %[r2], %[r0]\n\t"                                                                \
  "adcq $0, %[r1]\n\t" /* Below 2^128 < 2m: minus m when r1:r0 + c carries. */           \
  "movq %[r0], %[r2]\n\t"                                                                \
  "movq %[r1], %[r3]\n\t"                                                                \
  "addq %[c], %[r2]\n\t"                                                                 \
  "adcq $0, %[r3]\n\t"                                                                   \
  "cmovcq %[r2], %[r0]\n\t"                                                              \
  "cmovcq %[r3], %[r1]\n\t"

// (a * b) mod m for any a, b, with c = 2^128 - m below 2^64.
inline Words MultiplyModulo(Words a, Words b, Word c) {
  const Word a0 = a.low, a1 = a.high, b0 = b.low, b1 = b.high;
  Word r0, r1, r2, r3, rax, rdx;
  __asm__(
      // Product r3:r2:r1:r0.
      "movq %[a0], %%rax\n\t"
      "mulq %[b0]\n\t"
      "movq %%rax, %[r0]\n\t"
      "movq %%rdx, %[r1]\n\t"
      "movq %[a0], %%rax\n\t"
      "mulq %[b1]\n\t"
      "addq %%rax, %[r1]\n\t"
      "adcq $0, %%rdx\n\t"
      "movq %%rdx, %[r2]\n\t"
      "movq %[a1], %%rax\n\t"
      "mulq %[b0]\n\t"
      "addq %%rax, %[r1]\n\t"
      "adcq %%rdx, %[r2]\n\t"
      "movl $0, %k[r3]\n\t"
      "adcq $0, %[r3]\n\t"
      "movq %[a1], %%rax\n\t"
      "mulq %[b1]\n\t"
      "addq %%rax, %[r2]\n\t"
      "adcq %%rdx, %[r3]\n\t" VELMORA_X86_64_REDUCE
      : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), "=&a"(rax), "=&d"(rdx)
      : [a0] "r"(a0), [a1] "r"(a1), [b0] "r"(b0), [b1] "r"(b1), [c] "r"(c)
      : "cc");
  return {r0, r1};
}

// a^2 mod m for any a: the cross product once, doubled.
inline Words SquareModulo(Words a, Word c) {
  const Word a0 = a.low, a1 = a.high;
  Word r0, r1, r2, r3, rax, rdx;
  __asm__(
      // 2 * a0 * a1 * 2^64 + a0^2 + a1^2 * 2^128 in r3:r2:r1:r0.
      "movq %[a0], %%rax\n\t"
      "mulq %[a1]\n\t"
      "movq %%rax, %[r1]\n\t"
      "movq %%rdx, %[r2]\n\t"
      "movl $0, %k[r3]\n\t"
      "addq %[r1], %[r1]\n\t"
      "adcq %[r2], %[r2]\n\t"
      "adcq $0, %[r3]\n\t"
      "movq %[a0], %%rax\n\t"
      "mulq %[a0]\n\t"
      "movq %%rax, %[r0]\n\t"
      "addq %%rdx, %[r1]\n\t"
      "adcq $0, %[r2]\n\t"
      "adcq $0, %[r3]\n\t"
      "movq %[a1], %%rax\n\t"
      "mulq %[a1]\n\t"
      "addq %%rax, %[r2]\n\t"
      "adcq %%rdx, %[r3]\n\t" VELMORA_X86_64_REDUCE
      : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), "=&a"(rax), "=&d"(rdx)
      : [a0] "r"(a0), [a1] "r"(a1), [c] "r"(c)
      : "cc");
  return {r0, r1};
}

// The same with BMI2's MULX: products into any register pair, and flags left
// alone, so a carry waits across a product; c goes in as an immediate where
// it is a constant: fewer instructions than the above (docs/performance.md).
// Only for processors that have BMI2.

// r3:r2:r1:r0 := a1:a0 * b1:b0. Uses rdx and t0, t1.
#define VELMORA_X86_64_PRODUCT_MULX \
  "movq %[a0], %%rdx\n\t"           \
  "mulxq %[b0], %[r0], %[r1]\n\t"   \
  "mulxq %[b1], %[t0], %[r2]\n\t"   \
  "addq %[t0], %[r1]\n\t"           \
  "adcq $0, %[r2]\n\t"              \
  "movq %[a1], %%rdx\n\t"           \
  "mulxq %[b1], %[t0], %[r3]\n\t"   \
  "addq %[t0], %[r2]\n\t"           \
  "adcq $0, %[r3]\n\t"              \
  "mulxq %[b0], %[t0], %[t1]\n\t"   \
  "addq %[t0], %[r1]\n\t"           \
  "adcq %[t1], %[r2]\n\t"           \
  "adcq $0, %[r3]\n\t"

// r3:r2:r1:r0 := (a1:a0)^2: 2 * a0 * a1 * 2^64 + a0^2 + a1^2 * 2^128. Uses rdx
// and t0, t1.
#define VELMORA_X86_64_SQUARE_MULX \
  "movq %[a0], %%rdx\n\t"          \
  "mulxq %[a1], %[r1], %[r2]\n\t"  \
  "movl $0, %k[r3]\n\t"            \
  "addq %[r1], %[r1]\n\t"          \
  "adcq %[r2], %[r2]\n\t"          \
  "adcq $0, %[r3]\n\t"             \
  "mulxq %%rdx, %[r0], %[t0]\n\t"  \
  "addq %[t0], %[r1]\n\t"          \
  "adcq $0, %[r2]\n\t"             \
  "adcq $0, %[r3]\n\t"             \
  "movq %[a1], %%rdx\n\t"          \
  "mulxq %%rdx, %[t0], %[t1]\n\t"  \
  "addq %[t0], %[r2]\n\t"          \
  "adcq %[t1], %[r3]\n\t"

// r1:r0 := (r3:r2:r1:r0) mod m, but only below 2^128, not yet below m; leaves
// c in rdx. Uses t0, t1.
#define VELMORA_X86_64_FOLD_MULX                                                \
  "movq %[c], %%rdx\n\t" /* S = r3:r2 * c + r1:r0, below 2^192, in r3:r1:r0. */ \
  "mulxq %[r2], %[t0], %[t1]\n\t"                                               \
  "addq %[t0], %[r0]\n\t"                                                       \
  "adcq %[t1], %[r1]\n\t"                                                       \
  "mulxq %[r3], %[t0], %[r3]\n\t"                                               \
  "adcq $0, %[r3]\n\t"                                                          \
  "addq %[t0], %[r1]\n\t"                                                       \
  "adcq $0, %[r3]\n\t" /* r1:r0 + r3 * c; its carry stands for c once more. */  \
  "mulxq %[r3], %[t0], %[t1]\n\t"                                               \
  "addq %[t0], %[r0]\n\t"                                                       \
  "adcq %[t1], %[r1]\n\t"                                                       \
  "sbbq %[t1], %[t1]\n\t"                                                       \
  "andq %%rdx, %[t1]\n\t"                                                       \
  "addq %[t1], %[r0]\n\t"                                                       \
  "adcq $0, %[r1]\n\t"

// r1:r0 := r1:r0 mod m for r1:r0 below 2^128 < 2m: minus m when r1:r0 + c
// carries. c in rdx; uses t0, t1.
#define VELMORA_X86_64_FINISH_MULX \
  "movq %[r0], %[t0]\n\t"          \
  "movq %[r1], %[t1]\n\t"          \
  "addq %%rdx, %[t0]\n\t"          \
  "adcq $0, %[t1]\n\t"             \
  "cmovcq %[t0], %[r0]\n\t"        \
  "cmovcq %[t1], %[r1]\n\t"

#define VELMORA_X86_64_REDUCE_MULX VELMORA_X86_64_FOLD_MULX VELMORA_X86_64_FINISH_MULX

inline Words MultiplyModuloMulx(Words a, Words b, Word c) {
  const Word a0 = a.low, a1 = a.high, b0 = b.low, b1 = b.high;
  Word r0, r1, r2, r3, t0, t1, rdx;
  __asm__(VELMORA_X86_64_PRODUCT_MULX VELMORA_X86_64_REDUCE_MULX
          : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [t0] "=&r"(t0),
            [t1] "=&r"(t1), "=&d"(rdx)
          : [a0] "r"(a0), [a1] "r"(a1), [b0] "r"(b0), [b1] "r"(b1), [c] "ri"(c)
          : "cc");
  return {r0, r1};
}

inline Words SquareModuloMulx(Words a, Word c) {
  const Word a0 = a.low, a1 = a.high;
  Word r0, r1, r2, r3, t0, t1, rdx;
  __asm__(VELMORA_X86_64_SQUARE_MULX VELMORA_X86_64_REDUCE_MULX
          : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [t0] "=&r"(t0),
            [t1] "=&r"(t1), "=&d"(rdx)
          : [a0] "r"(a0), [a1] "r"(a1), [c] "ri"(c)
          : "cc");
  return {r0, r1};
}

// Loose forms, for values that only go on into products (which take any
// 128-bit value): congruent to the exact result and below 2^128, but not
// always below m, which spares their last subtraction of m.
inline Words MultiplyLooseMulx(Words a, Words b, Word c) {
  const Word a0 = a.low, a1 = a.high, b0 = b.low, b1 = b.high;
  Word r0, r1, r2, r3, t0, t1, rdx;
  __asm__(VELMORA_X86_64_PRODUCT_MULX VELMORA_X86_64_FOLD_MULX
          : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [t0] "=&r"(t0),
            [t1] "=&r"(t1), "=&d"(rdx)
          : [a0] "r"(a0), [a1] "r"(a1), [b0] "r"(b0), [b1] "r"(b1), [c] "ri"(c)
          : "cc");
  return {r0, r1};
}

inline Words SquareLooseMulx(Words a, Word c) {
  const Word a0 = a.low, a1 = a.high;
  Word r0, r1, r2, r3, t0, t1, rdx;
  __asm__(VELMORA_X86_64_SQUARE_MULX VELMORA_X86_64_FOLD_MULX
          : [r0] "=&r"(r0), [r1] "=&r"(r1), [r2] "=&r"(r2), [r3] "=&r"(r3), [t0] "=&r"(t0),
            [t1] "=&r"(t1), "=&d"(rdx)
          : [a0] "r"(a0), [a1] "r"(a1), [c] "ri"(c)
          : "cc");
  return {r0, r1};
}

// a + b for a sum below 2^128 + m (reduced a and b, say): a carry stands for c.
inline Words AddLoose(Words a, Words b, Word c) {
  Word s0 = a.low, s1 = a.high, mask;
  __asm__(
      "addq %[b0], %[s0]\n\t"
      "adcq %[b1], %[s1]\n\t"
      "sbbq %[mask], %[mask]\n\t"
      "andq %[c], %[mask]\n\t"
      "addq %[mask], %[s0]\n\t"
      "adcq $0, %[s1]\n\t"
      : [s0] "+&r"(s0), [s1] "+&r"(s1), [mask] "=&r"(mask)
      : [b0] "r"(b.low), [b1] "r"(b.high), [c] "r"(c)
      : "cc");
  return {s0, s1};
}

// 3a for any a: a + 2a below 2^130, then its k <= 2 carries as k * c, and a
// last carry as c once more (the value is then below 3c). Uses rdx.
inline Words TripleLooseMulx(Words a, Word c) {
  Word s0 = a.low, s1 = a.high, k = 0, t0, t1, rdx;
  __asm__(
      "addq %[s0], %[s0]\n\t"
      "adcq %[s1], %[s1]\n\t"
      "adcq $0, %[k]\n\t"
      "addq %[a0], %[s0]\n\t"
      "adcq %[a1], %[s1]\n\t"
      "adcq $0, %[k]\n\t"
      "movq %[c], %%rdx\n\t"
      "mulxq %[k], %[t0], %[t1]\n\t"
      "addq %[t0], %[s0]\n\t"
      "adcq %[t1], %[s1]\n\t"
      "sbbq %[t0], %[t0]\n\t"
      "andq %%rdx, %[t0]\n\t"
      "addq %[t0], %[s0]\n\t"
      "adcq $0, %[s1]\n\t"
      : [s0] "+&r"(s0), [s1] "+&r"(s1), [k] "+&r"(k), [t0] "=&r"(t0), [t1] "=&r"(t1), "=&d"(rdx)
      : [a0] "r"(a.low), [a1] "r"(a.high), [c] "ri"(c)
      : "cc");
  return {s0, s1};
}

// (a + b) mod m for reduced a, b: minus m (plus c) when the sum carries or
// the sum plus c does.
inline Words AddReduced(Words a, Words b, Word c) {
  Word s0 = a.low, s1 = a.high, t0, t1, mask;
  __asm__(
      "addq %[b0], %[s0]\n\t"
      "adcq %[b1], %[s1]\n\t"
      "sbbq %[mask], %[mask]\n\t"
      "movq %[s0], %[t0]\n\t"
      "movq %[s1], %[t1]\n\t"
      "addq %[c], %[t0]\n\t"
      "adcq $0, %[t1]\n\t"
      "sbbq $0, %[mask]\n\t"
      "testq %[mask], %[mask]\n\t"
      "cmovnzq %[t0], %[s0]\n\t"
      "cmovnzq %[t1], %[s1]\n\t"
      : [s0] "+&r"(s0), [s1] "+&r"(s1), [t0] "=&r"(t0), [t1] "=&r"(t1), [mask] "=&r"(mask)
      : [b0] "r"(b.low), [b1] "r"(b.high), [c] "r"(c)
      : "cc");
  return {s0, s1};
}

// a - b, plus m (minus c) when it borrows.
inline Words SubtractModulo(Words a, Words b, Word c) {
  Word d0 = a.low, d1 = a.high, mask;
  __asm__(
      "subq %[b0], %[d0]\n\t"
      "sbbq %[b1], %[d1]\n\t"
      "sbbq %[mask], %[mask]\n\t"
      "andq %[c], %[mask]\n\t"
      "subq %[mask], %[d0]\n\t"
      "sbbq $0, %[d1]\n\t"
      : [d0] "+&r"(d0), [d1] "+&r"(d1), [mask] "=&r"(mask)
      : [b0] "r"(b.low), [b1] "r"(b.high), [c] "r"(c)
      : "cc");
  return {d0, d1};
}
}  // namespace velmora::x86_64
#endif
