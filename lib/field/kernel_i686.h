// The products modulo p = 2^128 - 2^64 + 23 and modulo n on 32-bit x86, in
// assembly (lib/field/kernel_i686.cpp): the portable kernel's fast form there.
// A 4x4-limb Comba product (10 multiplies for a square), then a reduction with
// the modulus's complement c = 2^128 - m as constants: for p it uses
// 2^128 = 2^64 - 23 (mod p), so each fold is a shift and multiplies by 23;
// for n each fold multiplies by c's two limbs. The general steps make three
// 64x64-bit products of four 32-bit ones each, and pass c at run time.
// Straight-line code: carries become masks or cmov, never a branch on a value,
// so the routines keep the kernel's constant time.
#pragma once

#if defined(__i386__) && (defined(__ELF__) || defined(_WIN32))
#define VELMORA_HAVE_I686_KERNEL 1
#else
#define VELMORA_HAVE_I686_KERNEL 0
#endif

#if VELMORA_HAVE_I686_KERNEL
#if defined(_WIN32)
#define VELMORA_I686_ROUTINE extern "C" __attribute__((regparm(3)))
#else
#define VELMORA_I686_ROUTINE extern "C" __attribute__((regparm(3), visibility("hidden")))
#endif

namespace velmora::i686 {

// r = (a * b) mod p, fully reduced, for any 128-bit a and b: 16 bytes each,
// four 32-bit limbs least significant first (a U128, or the portable kernel's
// element: two 64-bit words, low first). r may be a or b.
VELMORA_I686_ROUTINE void MultiplyModuloP(void* r, const void* a,
                                          const void* b) __asm__("velmora_i686_multiply_p");
// r = a^2 mod p, fully reduced, for any 128-bit a. r may be a.
VELMORA_I686_ROUTINE void SquareModuloP(void* r, const void* a) __asm__("velmora_i686_square_p");
// r = (a + b) mod p for reduced a and b; r may be a or b.
VELMORA_I686_ROUTINE void AddModuloP(void* r, const void* a,
                                     const void* b) __asm__("velmora_i686_add_p");
// r = 3a mod p for a reduced a; r may be a.
VELMORA_I686_ROUTINE void TripleModuloP(void* r, const void* a) __asm__("velmora_i686_triple_p");
// r = a - b, plus p when a < b, for reduced a and b; r may be a or b.
VELMORA_I686_ROUTINE void SubtractModuloP(void* r, const void* a,
                                          const void* b) __asm__("velmora_i686_subtract_p");
// r = a / 2 mod p for a reduced a; r may be a.
VELMORA_I686_ROUTINE void HalveModuloP(void* r, const void* a) __asm__("velmora_i686_halve_p");
// The products modulo n.
VELMORA_I686_ROUTINE void MultiplyModuloN(void* r, const void* a,
                                          const void* b) __asm__("velmora_i686_multiply_n");
VELMORA_I686_ROUTINE void SquareModuloN(void* r, const void* a) __asm__("velmora_i686_square_n");

}  // namespace velmora::i686

#undef VELMORA_I686_ROUTINE
#endif
