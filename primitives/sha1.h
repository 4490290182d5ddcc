#pragma once

#include <cstdint>

namespace velmora {

// Working record of Sha1Digest: the static sha1State, or one of the caller's;
// all zero between calls.
struct Sha1State {
  std::uint8_t blockArea[128];     // the final block(s)
  std::uint32_t chainingValue[5];  // H0..H4
  std::uint32_t totalLength;       // byte count the caller passed
  std::uint32_t remaining;         // bytes not yet compressed from the read position
  std::uint32_t tailPending;       // all ones until the final block(s) are built
};

extern Sha1State sha1State;

// output := SHA-1 of the `length` bytes at `input` (FIPS 180-4), 20 bytes big-endian.
// `input` is not read when length is 0 and may then be null. `output` may overlap
// `input`: it is written only after the last input byte was read. Never reads
// beyond input[length - 1]. Not re-entrant (uses sha1State, zeroed on return).
// Runs in time that depends only on `length`. Compresses with the processor's
// SHA extensions where it has them (primitives/sha1_extensions.h), otherwise
// with the portable steps; both give the same digest and leave sha1State zero.
void Sha1Digest(std::uint8_t* output, std::uint32_t length, const void* input);

// Sha1Digest working in `state` rather than sha1State, so that calls on
// different states may run at once: the signature library digests a caller's
// message in a state on the calling thread's stack, before it takes its lock.
// Leaves `state` zero.
void Sha1Digest(Sha1State& state, std::uint8_t* output, std::uint32_t length, const void* input);

// For many digests of messages that share their first 64 bytes (HMAC's padded
// keys): chainingValue := SHA-1's chaining value after the one block `block`
// (64 bytes). Sha1DigestAfterBlock then gives the digest of that block followed
// by `length` bytes at `input`, with Sha1Digest's rules for input and output.
// Both use and wipe sha1State; time depends only on `length`.
void Sha1FirstBlock(const std::uint8_t* block, std::uint32_t chainingValue[5]);
void Sha1DigestAfterBlock(const std::uint32_t chainingValue[5], std::uint8_t* output,
                          std::uint32_t length, const void* input);

}  // namespace velmora
