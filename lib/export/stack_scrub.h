#pragma once

#include <cstddef>

namespace velmora {

// How far below its own frame ScrubStack wipes: as deep as an export's work
// reaches below the export's frame (its own routines, and the C library's it
// calls), with a margin of less than 1 KiB, so that the scrub touches little
// stack the call would not have used anyway. tests/stack_depth_test.cpp
// measures the work in each build and fails when it outgrows the bound, or when
// the bound exceeds it by more than 1 KiB. The sanitizers' frames are larger,
// and so are unoptimised ones, the more so as these builds carry each field
// element's bound beside it (lib/field/fixed_field.h): AddressSanitizer's
// verification reaches about 8.4 KiB, ThreadSanitizer's work 2.1 KiB. Each
// gets a bound of its own. The library's imports are bound at load, so no lazy
// binder runs (and saves registers) inside a call.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
inline constexpr std::size_t kStackScrubBytes = 9216;
#elif defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kStackScrubBytes = 3072;
#elif defined(__i386__)
// 32-bit limbs and 4-byte pushes: verification reaches 1,888 bytes on i686 Linux.
inline constexpr std::size_t kStackScrubBytes = 2048;
#else
inline constexpr std::size_t kStackScrubBytes = 1536;
#endif

// The stack a call of an export needs below its caller's stack pointer: the
// scrub, and the frames of the export (with the texts and digest it copies
// from its caller, wiped before it leaves) and its epilogue above it.
// AddressSanitizer puts redzones around the copies.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kExportStackBytes = kStackScrubBytes + 512;
#else
inline constexpr std::size_t kExportStackBytes = kStackScrubBytes + 256;
#endif

// Zeroes the kStackScrubBytes below its caller's frame, where the routines the
// caller ran kept their frames and spilled registers. Every export's epilogue
// calls it, so no key or nonce stays on the stack after the call returns. Never
// inlined: its frame must lie below the caller's. Constant time.
void ScrubStack();

}  // namespace velmora
