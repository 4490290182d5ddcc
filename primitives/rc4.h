#pragma once

#include <cstdint>

namespace velmora {

// The RC4 permutation; one static instance, all zero at load and after Rc4Wipe.
struct Rc4State {
  std::uint8_t s[256];
};

extern Rc4State rc4State;

// Runs the RC4 key schedule over rc4State from the identity. keyLength 0 does
// nothing (the state is kept, `key` is not read and may be null); only the first
// 256 key bytes can matter. Not re-entrant. Table lookups at key-dependent
// indices: memory access depends on the key, as in every table-driven RC4.
void Rc4SetKey(const std::uint8_t* key, std::uint32_t keyLength);

// Rc4SetKey's portable loop, the same permutation on every target: on x86-64
// Rc4SetKey runs in assembly, so the tests hold the two against each other.
void Rc4SetKeyPortable(const std::uint8_t* key, std::uint32_t keyLength);

// XORs `length` keystream bytes into `buffer` in place. The counters i and j start
// at 0 on every call, so two calls do not continue one stream; the permutation
// carries over. length 0 does nothing (`buffer` may then be null). Not re-entrant;
// `buffer` must not overlap rc4State. Lookups at state-dependent indices, as above.
void Rc4Crypt(std::uint8_t* buffer, std::uint32_t length);

// Rc4Crypt's portable loop, the same bytes and permutation as Rc4Crypt on every
// target: on x86-64 Rc4Crypt runs eight steps at a time in assembly and leaves
// only its last length % 8 steps to this loop, so the tests hold the two against
// each other.
void Rc4CryptPortable(std::uint8_t* buffer, std::uint32_t length);

// Sets rc4State to all zero (not the identity).
void Rc4Wipe();

}  // namespace velmora
