#pragma once

#include <cstddef>

namespace velmora {

// How far below its own frame ScrubStack wipes. The library's deepest chain of
// frames is about 0.5 KiB (-fstack-usage: ECDSA_Sign, ScalarMultiply,
// JacobianAdd, ModMul, ModReduceWide, U128Multiply); below them the C library
// and the dynamic linker reach 3.5 KiB on an export's first call (the lazy
// binder saves the vector registers, secret limbs among them, under the caller),
// and a signal frame with the full register state takes up to 3 KiB more.
inline constexpr std::size_t kStackScrubBytes = 8 * 1024;

// Zeroes the kStackScrubBytes below its caller's frame, where the routines the
// caller ran kept their frames and spilled registers. Every export calls it last,
// so no key or nonce stays on the stack after the call returns. Never inlined:
// its frame must lie below the caller's. About 8 KiB of stores; constant time.
void ScrubStack();

}  // namespace velmora
