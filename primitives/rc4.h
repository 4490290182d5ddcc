#pragma once

#include <cstdint>

namespace velmora {

// The RC4 permutation; one static instance, all zero at load and after Rc4Wipe.
struct Rc4State {
  std::uint8_t s[256];
};

extern Rc4State rc4State;

// Runs the RC4 key schedule over rc4State from the identity. keyLength 0 does
// nothing (the state is kept); only the first 256 key bytes can matter.
// Not re-entrant; variable time only in keyLength.
void Rc4SetKey(const std::uint8_t* key, std::uint32_t keyLength);

// XORs `length` keystream bytes into `buffer` in place. The counters i and j start
// at 0 on every call, so two calls do not continue one stream; the permutation
// carries over. length 0 does nothing. Not re-entrant.
void Rc4Crypt(std::uint8_t* buffer, std::uint32_t length);

// Sets rc4State to all zero (not the identity).
void Rc4Wipe();

}  // namespace velmora
