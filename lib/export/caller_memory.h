#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// The exports touch the caller's memory (its texts, its message, its output
// buffers) only through these routines, and only while they hold no lock and
// the Workspace holds no secret: what a call needs is copied in before the
// lock is taken, and its results are written out after the Workspace is wiped
// and the lock released. A host that turns a bad pointer's access violation
// into an error (a structured or vectored exception handler, Python's ctypes on
// Windows) then finds the library free for the next call and no key in its
// memory.

// Copies the text at `text` into `out` (no NUL) when it has exactly `length`
// characters, reading it no further than its NUL or its byte `length`. Returns
// whether it had. Where a text ends is public, its characters need not be.
bool CopyTextIn(const char* text, char* out, std::size_t length);

// digest := SHA-1 of the `length` bytes at `message`, computed in a state on
// this thread's stack rather than in the Workspace, so that it needs no lock.
void DigestMessage(const void* message, std::uint32_t length, std::uint8_t* digest);

// Zeroes the caller's `size` bytes at `out`: a buffer the call will write
// proves writable before anything is made to go into it.
void ClearCallerBuffer(char* out, std::size_t size);

// Copies `size` bytes from `from` to the caller's `out`.
void CopyOut(const char* from, char* out, std::size_t size);

}  // namespace velmora
