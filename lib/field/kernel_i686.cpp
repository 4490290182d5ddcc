// The routines of lib/field/kernel_i686.h. Called with regparm(3): r in eax, a
// in edx, b in ecx. Each product saves the four registers the caller keeps
// and makes a frame of 36 bytes: the 256-bit product t at 0..31(%esp), r at
// 32(%esp); then jumps to its modulus's reduction.
#include "lib/field/kernel_i686.h"

#if VELMORA_HAVE_I686_KERNEL

#if defined(_WIN32)
#define VELMORA_I686_SYMBOL(name) ".globl " #name "\n" #name ":\n\t"
#define VELMORA_I686_END(name)
#else
#define VELMORA_I686_SYMBOL(name) \
  ".globl " #name "\n.hidden " #name "\n.type " #name ", @function\n" #name ":\n\t"
#define VELMORA_I686_END(name) ".size " #name ", .-" #name "\n"
#endif

// clang-format off
// lo:mid:hi += a[i] * b[j], with a in esi and b in edi.
#define MULACC(i, j, lo, mid, hi)   \
  "movl " #i "*4(%esi), %eax\n\t"   \
  "mull " #j "*4(%edi)\n\t"         \
  "addl %eax, %" #lo "\n\t"         \
  "adcl %edx, %" #mid "\n\t"        \
  "adcl $0, %" #hi "\n\t"

// lo:mid:hi += 2 a[i] a[j], with a in esi.
#define MULACC2(i, j, lo, mid, hi)  \
  "movl " #i "*4(%esi), %eax\n\t"   \
  "mull " #j "*4(%esi)\n\t"         \
  "addl %eax, %" #lo "\n\t"         \
  "adcl %edx, %" #mid "\n\t"        \
  "adcl $0, %" #hi "\n\t"           \
  "addl %eax, %" #lo "\n\t"         \
  "adcl %edx, %" #mid "\n\t"        \
  "adcl $0, %" #hi "\n\t"

// lo:mid:hi += the word at offset(%esp) times reg.
#define MULACC_BY(offset, reg, lo, mid, hi) \
  "movl " #offset "(%esp), %eax\n\t"        \
  "mull %" #reg "\n\t"                      \
  "addl %eax, %" #lo "\n\t"                 \
  "adcl %edx, %" #mid "\n\t"                \
  "adcl $0, %" #hi "\n\t"

// lo:mid:hi += a[i]^2, with a in esi.
#define SQRACC(i, lo, mid, hi)      \
  "movl " #i "*4(%esi), %eax\n\t"   \
  "mull %eax\n\t"                   \
  "addl %eax, %" #lo "\n\t"         \
  "adcl %edx, %" #mid "\n\t"        \
  "adcl $0, %" #hi "\n\t"

#define PROLOGUE                    \
  "pushl %ebp\n\t"                  \
  "pushl %ebx\n\t"                  \
  "pushl %esi\n\t"                  \
  "pushl %edi\n\t"                  \
  "subl $36, %esp\n\t"              \
  "movl %eax, 32(%esp)\n\t"

// The last step of a reduction, into r: R = k 2^128 + L, L at 0..15(%esp) and
// the carry k as a mask in eax, with c = 2^128 - m = c1:c0 below 2^64. Both
// reductions leave R below 2m, and L + c below 2^128 where k is 1; so R - m is
// L + c (modulo 2^128) when k is 1 or L + c carries, and R is L otherwise.
#define LAST_SUBTRACTION(c0, c1)         \
  "movl 0(%esp), %ecx\n\t"               \
  "movl 4(%esp), %esi\n\t"               \
  "movl 8(%esp), %ebx\n\t"               \
  "movl 12(%esp), %ebp\n\t"              \
  "addl $" #c0 ", %ecx\n\t"              \
  "adcl $" #c1 ", %esi\n\t"              \
  "adcl $0, %ebx\n\t"                    \
  "adcl $0, %ebp\n\t"                    \
  "sbbl %edx, %edx\n\t"                  \
  "orl %eax, %edx\n\t"                   \
  "cmovzl 0(%esp), %ecx\n\t"             \
  "cmovzl 4(%esp), %esi\n\t"             \
  "cmovzl 8(%esp), %ebx\n\t"             \
  "cmovzl 12(%esp), %ebp\n\t"            \
  "movl 32(%esp), %eax\n\t"              \
  "movl %ecx, 0(%eax)\n\t"               \
  "movl %esi, 4(%eax)\n\t"               \
  "movl %ebx, 8(%eax)\n\t"               \
  "movl %ebp, 12(%eax)\n\t"

#define SAVE_REGISTERS              \
  "pushl %ebp\n\t"                  \
  "pushl %ebx\n\t"                  \
  "pushl %esi\n\t"                  \
  "pushl %edi\n\t"

#define RESTORE_REGISTERS           \
  "popl %edi\n\t"                   \
  "popl %esi\n\t"                   \
  "popl %ebx\n\t"                   \
  "popl %ebp\n\t"                   \
  "ret\n\t"

// a (at edx) into ebx, esi, edi, ebp; those into r (at eax).
#define LOAD_A                      \
  "movl 0(%edx), %ebx\n\t"          \
  "movl 4(%edx), %esi\n\t"          \
  "movl 8(%edx), %edi\n\t"          \
  "movl 12(%edx), %ebp\n\t"
#define STORE_R                     \
  "movl %ebx, 0(%eax)\n\t"          \
  "movl %esi, 4(%eax)\n\t"          \
  "movl %edi, 8(%eax)\n\t"          \
  "movl %ebp, 12(%eax)\n\t"

// ebp:edi:esi:ebx += p where ecx is all ones (nothing where it is zero); the
// carry out is the sum's bit 128.
#define ADD_MASKED_P                \
  "movl %ecx, %edx\n\t"             \
  "andl $23, %edx\n\t"              \
  "addl %edx, %ebx\n\t"             \
  "adcl $0, %esi\n\t"               \
  "adcl %ecx, %edi\n\t"             \
  "adcl %ecx, %ebp\n\t"

#define EPILOGUE                    \
  "addl $36, %esp\n\t"              \
  "popl %edi\n\t"                   \
  "popl %esi\n\t"                   \
  "popl %ebx\n\t"                   \
  "popl %ebp\n\t"                   \
  "ret\n\t"

// t = a * b (a in edx, b in ecx), column by column; the column's sum rotates
// through ebx, ecx and ebp.
#define PRODUCT \
  "movl %edx, %esi\n\t" \
  "movl %ecx, %edi\n\t" \
  "movl (%esi), %eax\n\t" \
  "mull (%edi)\n\t" \
  "movl %eax, 0(%esp)\n\t" \
  "movl %edx, %ebx\n\t" \
  "xorl %ecx, %ecx\n\t" \
  "xorl %ebp, %ebp\n\t" \
  MULACC(0, 1, ebx, ecx, ebp) \
  MULACC(1, 0, ebx, ecx, ebp) \
  "movl %ebx, 4(%esp)\n\t" \
  "xorl %ebx, %ebx\n\t" \
  MULACC(0, 2, ecx, ebp, ebx) \
  MULACC(1, 1, ecx, ebp, ebx) \
  MULACC(2, 0, ecx, ebp, ebx) \
  "movl %ecx, 8(%esp)\n\t" \
  "xorl %ecx, %ecx\n\t" \
  MULACC(0, 3, ebp, ebx, ecx) \
  MULACC(1, 2, ebp, ebx, ecx) \
  MULACC(2, 1, ebp, ebx, ecx) \
  MULACC(3, 0, ebp, ebx, ecx) \
  "movl %ebp, 12(%esp)\n\t" \
  "xorl %ebp, %ebp\n\t" \
  MULACC(1, 3, ebx, ecx, ebp) \
  MULACC(2, 2, ebx, ecx, ebp) \
  MULACC(3, 1, ebx, ecx, ebp) \
  "movl %ebx, 16(%esp)\n\t" \
  "xorl %ebx, %ebx\n\t" \
  MULACC(2, 3, ecx, ebp, ebx) \
  MULACC(3, 2, ecx, ebp, ebx) \
  "movl %ecx, 20(%esp)\n\t" \
  "movl 12(%esi), %eax\n\t" \
  "mull 12(%edi)\n\t" \
  "addl %eax, %ebp\n\t" \
  "adcl %edx, %ebx\n\t" \
  "movl %ebp, 24(%esp)\n\t" \
  "movl %ebx, 28(%esp)\n\t"

// t = a^2 (a in edx): each cross product once, added twice.
#define SQUARE \
  "movl %edx, %esi\n\t" \
  "movl (%esi), %eax\n\t" \
  "mull %eax\n\t" \
  "movl %eax, 0(%esp)\n\t" \
  "movl %edx, %ebx\n\t" \
  "xorl %ecx, %ecx\n\t" \
  "xorl %ebp, %ebp\n\t" \
  MULACC2(0, 1, ebx, ecx, ebp) \
  "movl %ebx, 4(%esp)\n\t" \
  "xorl %ebx, %ebx\n\t" \
  MULACC2(0, 2, ecx, ebp, ebx) \
  SQRACC(1, ecx, ebp, ebx) \
  "movl %ecx, 8(%esp)\n\t" \
  "xorl %ecx, %ecx\n\t" \
  MULACC2(0, 3, ebp, ebx, ecx) \
  MULACC2(1, 2, ebp, ebx, ecx) \
  "movl %ebp, 12(%esp)\n\t" \
  "xorl %ebp, %ebp\n\t" \
  MULACC2(1, 3, ebx, ecx, ebp) \
  SQRACC(2, ebx, ecx, ebp) \
  "movl %ebx, 16(%esp)\n\t" \
  "xorl %ebx, %ebx\n\t" \
  MULACC2(2, 3, ecx, ebp, ebx) \
  "movl %ecx, 20(%esp)\n\t" \
  "movl 12(%esi), %eax\n\t" \
  "mull %eax\n\t" \
  "addl %eax, %ebp\n\t" \
  "adcl %edx, %ebx\n\t" \
  "movl %ebp, 24(%esp)\n\t" \
  "movl %ebx, 28(%esp)\n\t"

__asm__(
    ".text\n"
    VELMORA_I686_SYMBOL(velmora_i686_multiply_n)
    PROLOGUE
    PRODUCT
    "jmp velmora_i686_reduce_n\n"
    VELMORA_I686_END(velmora_i686_multiply_n)
    VELMORA_I686_SYMBOL(velmora_i686_square_n)
    PROLOGUE
    SQUARE
    "jmp velmora_i686_reduce_n\n"
    VELMORA_I686_END(velmora_i686_square_n)
    VELMORA_I686_SYMBOL(velmora_i686_multiply_p)
    PROLOGUE
    PRODUCT
    "jmp velmora_i686_reduce_p\n"
    VELMORA_I686_END(velmora_i686_multiply_p)
    VELMORA_I686_SYMBOL(velmora_i686_square_p)
    PROLOGUE
    SQUARE
    "\n"
    VELMORA_I686_END(velmora_i686_square_p)

    // r = t mod p. With H = t's upper half and 2^128 = c = 2^64 - 23 (mod p),
    // S = L + H c = L + H 2^64 - 23 H is below 2^192 - 22 2^128; its top 64
    // bits X fold the same way, to a 129-bit value whose carry stands for c
    // once more (no further carry: X c is at most (2^64 - 23)^2), so the value
    // is below 2p: one conditional subtraction of p.
    VELMORA_I686_SYMBOL(velmora_i686_reduce_p)
    "movl $23, %edi\n\t"
    // u = 23 H in ecx, ebp, esi, ebx, edx.
    "movl 16(%esp), %eax\n\t"
    "mull %edi\n\t"
    "movl %eax, %ecx\n\t"
    "movl %edx, %ebp\n\t"
    "movl 20(%esp), %eax\n\t"
    "mull %edi\n\t"
    "addl %eax, %ebp\n\t"
    "adcl $0, %edx\n\t"
    "movl %edx, %esi\n\t"
    "movl 24(%esp), %eax\n\t"
    "mull %edi\n\t"
    "addl %eax, %esi\n\t"
    "adcl $0, %edx\n\t"
    "movl %edx, %ebx\n\t"
    "movl 28(%esp), %eax\n\t"
    "mull %edi\n\t"
    "addl %eax, %ebx\n\t"
    "adcl $0, %edx\n\t"
    // S = L + H 2^64 - u modulo 2^192 (it is below), in the limbs at 0, 4, 8,
    // 12, 24 and 28.
    "movl 16(%esp), %eax\n\t"
    "addl %eax, 8(%esp)\n\t"
    "movl 20(%esp), %eax\n\t"
    "adcl %eax, 12(%esp)\n\t"
    "adcl $0, 24(%esp)\n\t"
    "adcl $0, 28(%esp)\n\t"
    "subl %ecx, 0(%esp)\n\t"
    "sbbl %ebp, 4(%esp)\n\t"
    "sbbl %esi, 8(%esp)\n\t"
    "sbbl %ebx, 12(%esp)\n\t"
    "sbbl %edx, 24(%esp)\n\t"
    "sbbl $0, 28(%esp)\n\t"
    // v = 23 X in ecx, ebp, edx; X c = X 2^64 - v in esi, ebx, eax, edi.
    "movl 24(%esp), %eax\n\t"
    "mull %edi\n\t"
    "movl %eax, %ecx\n\t"
    "movl %edx, %ebp\n\t"
    "movl 28(%esp), %eax\n\t"
    "mull %edi\n\t"
    "addl %eax, %ebp\n\t"
    "adcl $0, %edx\n\t"
    "xorl %esi, %esi\n\t"
    "xorl %ebx, %ebx\n\t"
    "movl 24(%esp), %eax\n\t"
    "movl 28(%esp), %edi\n\t"
    "subl %ecx, %esi\n\t"
    "sbbl %ebp, %ebx\n\t"
    "sbbl %edx, %eax\n\t"
    "sbbl $0, %edi\n\t"
    // R = S's low half + X c, its carry as a mask in eax.
    "addl %esi, 0(%esp)\n\t"
    "adcl %ebx, 4(%esp)\n\t"
    "adcl %eax, 8(%esp)\n\t"
    "adcl %edi, 12(%esp)\n\t"
    "sbbl %eax, %eax\n\t"
    LAST_SUBTRACTION(-23, -1)
    EPILOGUE
    "\n"
    VELMORA_I686_END(velmora_i686_reduce_p)

    // r = t mod n, with c = 2^128 - n = 0xc3cb7154223f13b3 (n as in
    // lib/field/curve_moduli.h): S = L + H c is below 2^192 (c < 2^64 - 1), its
    // top 64 bits X fold once more to a 129-bit value below 2n, whose carry
    // stands for c (no further carry: X c + c stays below 2^128); then one
    // conditional subtraction of n.
    VELMORA_I686_SYMBOL(velmora_i686_reduce_n)
    "movl $0x223f13b3, %esi\n\t"
    "movl $0xc3cb7154, %edi\n\t"
    // S = L + H c, column by column, the sum rotating through ebx, ecx, ebp:
    // its limbs 0..3 over L's, 4 and 5 (X) in ebx and ecx.
    "movl 16(%esp), %eax\n\t"
    "mull %esi\n\t"
    "addl 0(%esp), %eax\n\t"
    "adcl $0, %edx\n\t"
    "movl %eax, 0(%esp)\n\t"
    "movl %edx, %ebx\n\t"
    "xorl %ecx, %ecx\n\t"
    "xorl %ebp, %ebp\n\t"
    "addl 4(%esp), %ebx\n\t"
    "adcl $0, %ecx\n\t"
    MULACC_BY(16, edi, ebx, ecx, ebp)
    MULACC_BY(20, esi, ebx, ecx, ebp)
    "movl %ebx, 4(%esp)\n\t"
    "xorl %ebx, %ebx\n\t"
    "addl 8(%esp), %ecx\n\t"
    "adcl $0, %ebp\n\t"
    MULACC_BY(20, edi, ecx, ebp, ebx)
    MULACC_BY(24, esi, ecx, ebp, ebx)
    "movl %ecx, 8(%esp)\n\t"
    "xorl %ecx, %ecx\n\t"
    "addl 12(%esp), %ebp\n\t"
    "adcl $0, %ebx\n\t"
    MULACC_BY(24, edi, ebp, ebx, ecx)
    MULACC_BY(28, esi, ebp, ebx, ecx)
    "movl %ebp, 12(%esp)\n\t"
    "movl 28(%esp), %eax\n\t"
    "mull %edi\n\t"
    "addl %eax, %ebx\n\t"
    "adcl %edx, %ecx\n\t"
    // R = S's low half + X c, the same way: limbs 0..2 over S's, 3 in ebp,
    // the carry in ebx.
    "movl %ebx, 16(%esp)\n\t"
    "movl %ecx, 20(%esp)\n\t"
    "movl %ebx, %eax\n\t"
    "mull %esi\n\t"
    "addl %eax, 0(%esp)\n\t"
    "adcl $0, %edx\n\t"
    "movl %edx, %ebx\n\t"
    "xorl %ecx, %ecx\n\t"
    "xorl %ebp, %ebp\n\t"
    "addl 4(%esp), %ebx\n\t"
    "adcl $0, %ecx\n\t"
    MULACC_BY(16, edi, ebx, ecx, ebp)
    MULACC_BY(20, esi, ebx, ecx, ebp)
    "movl %ebx, 4(%esp)\n\t"
    "xorl %ebx, %ebx\n\t"
    "addl 8(%esp), %ecx\n\t"
    "adcl $0, %ebp\n\t"
    MULACC_BY(20, edi, ecx, ebp, ebx)
    "movl %ecx, 8(%esp)\n\t"
    "addl 12(%esp), %ebp\n\t"
    "adcl $0, %ebx\n\t"
    "movl %ebp, 12(%esp)\n\t"
    "movl %ebx, %eax\n\t"
    "negl %eax\n\t"
    LAST_SUBTRACTION(0x223f13b3, 0xc3cb7154)
    EPILOGUE
    "\n"
    VELMORA_I686_END(velmora_i686_reduce_n)

    // The sums modulo p, each in ebx, esi, edi, ebp with a's limbs first.
    // r = (a + b) mod p for reduced a and b: the 129-bit sum V loses p once
    // when V >= p, that is when it carries or V + c does; V - p is then V + c.
    // From add_p_tail on: V's low 128 bits in ebx, esi, edi, ebp, all ones
    // in ecx where it carries.
    VELMORA_I686_SYMBOL(velmora_i686_add_p)
    SAVE_REGISTERS
    LOAD_A
    "addl (%ecx), %ebx\n\t"
    "adcl 4(%ecx), %esi\n\t"
    "adcl 8(%ecx), %edi\n\t"
    "adcl 12(%ecx), %ebp\n\t"
    "sbbl %ecx, %ecx\n\t"
    "velmora_i686_add_p_tail:\n\t"
    STORE_R
    "addl $-23, %ebx\n\t"
    "adcl $-1, %esi\n\t"
    "adcl $0, %edi\n\t"
    "adcl $0, %ebp\n\t"
    "sbbl %edx, %edx\n\t"
    "orl %ecx, %edx\n\t"
    "testl %edx, %edx\n\t"
    "cmovzl 0(%eax), %ebx\n\t"
    "cmovzl 4(%eax), %esi\n\t"
    "cmovzl 8(%eax), %edi\n\t"
    "cmovzl 12(%eax), %ebp\n\t"
    STORE_R
    RESTORE_REGISTERS
    "\n"
    VELMORA_I686_END(velmora_i686_add_p)

    // r = 3a mod p for a reduced a: 3a = k 2^128 + s, k <= 2, is s + k c
    // (mod p), which for k = 2 is 3a - 2p < p and otherwise below 2p, 129 bits
    // at most: then it loses p as a sum of add_p does.
    VELMORA_I686_SYMBOL(velmora_i686_triple_p)
    SAVE_REGISTERS
    LOAD_A
    "xorl %ecx, %ecx\n\t"
    "addl %ebx, %ebx\n\t"
    "adcl %esi, %esi\n\t"
    "adcl %edi, %edi\n\t"
    "adcl %ebp, %ebp\n\t"
    "adcl $0, %ecx\n\t"
    "addl 0(%edx), %ebx\n\t"
    "adcl 4(%edx), %esi\n\t"
    "adcl 8(%edx), %edi\n\t"
    "adcl 12(%edx), %ebp\n\t"
    "adcl $0, %ecx\n\t"
    // + k c = k 2^64 - 23 k; the 129th bit into ecx.
    "imull $23, %ecx, %edx\n\t"
    "addl %ecx, %edi\n\t"
    "adcl $0, %ebp\n\t"
    "movl $0, %ecx\n\t"
    "adcl $0, %ecx\n\t"
    "subl %edx, %ebx\n\t"
    "sbbl $0, %esi\n\t"
    "sbbl $0, %edi\n\t"
    "sbbl $0, %ebp\n\t"
    "sbbl $0, %ecx\n\t"
    "negl %ecx\n\t"
    "jmp velmora_i686_add_p_tail\n"
    VELMORA_I686_END(velmora_i686_triple_p)

    // r = a - b, plus p when a < b.
    VELMORA_I686_SYMBOL(velmora_i686_subtract_p)
    SAVE_REGISTERS
    LOAD_A
    "subl (%ecx), %ebx\n\t"
    "sbbl 4(%ecx), %esi\n\t"
    "sbbl 8(%ecx), %edi\n\t"
    "sbbl 12(%ecx), %ebp\n\t"
    "sbbl %ecx, %ecx\n\t"
    ADD_MASKED_P
    STORE_R
    RESTORE_REGISTERS
    "\n"
    VELMORA_I686_END(velmora_i686_subtract_p)

    // r = a / 2 mod p for reduced a: a + p when a is odd, as a 129-bit value,
    // halves exactly.
    VELMORA_I686_SYMBOL(velmora_i686_halve_p)
    SAVE_REGISTERS
    LOAD_A
    "movl %ebx, %ecx\n\t"
    "andl $1, %ecx\n\t"
    "negl %ecx\n\t"
    ADD_MASKED_P
    "rcrl $1, %ebp\n\t"
    "rcrl $1, %edi\n\t"
    "rcrl $1, %esi\n\t"
    "rcrl $1, %ebx\n\t"
    STORE_R
    RESTORE_REGISTERS
    "\n"
    VELMORA_I686_END(velmora_i686_halve_p));
// clang-format on

#endif
