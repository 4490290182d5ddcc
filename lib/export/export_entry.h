#pragma once

// VELMORA_REALIGNS_STACK marks the definition of each export. A 32-bit Windows
// caller (MSVC, Delphi, Visual Basic) guarantees the stack only 4-byte alignment
// at a call, while GCC for i686 Windows assumes 16 bytes, and SSE instructions
// with a stack operand (the SHA-1 extension code spills one) fault when it is
// not. So each export aligns its own frame to 16 bytes on entry, and every
// routine below runs on the alignment the compiler keeps from there: one `and`
// per call, nothing in the arithmetic, and three places to check. Win64 and the
// other ABIs guarantee 16 bytes at every call.
#if defined(_WIN32) && defined(__i386__)
#define VELMORA_REALIGNS_STACK __attribute__((force_align_arg_pointer))
#else
#define VELMORA_REALIGNS_STACK
#endif
