#pragma once

#include <cstdint>

namespace velmora {

// State of the random pool, one record in the Workspace; all zero at load and
// after a reset, kept between calls otherwise.
struct RandomPool {
  std::uint8_t sourceDigests[80];  // four sample digests; first 32 bytes take the memory sample
  std::uint8_t seedKey[20];        // RC4 key; first 16 bytes are the raw sample area
  std::uint32_t bytesSinceSeed;    // 0: the next request gathers first
  std::uint32_t seedProcessId;     // process that gathered the current seed
};

// The Workspace's RandomPool.
extern RandomPool& randomPool;

// length >= 1: fills buffer[0..length-1] with random bytes, whatever it held. The
// pool gathers a new seed first when it has none, when it has delivered 32768
// bytes from the current one, or when the calling process is not the one that
// gathered it (a forked child). length 0: wipes the pool and rc4State; `buffer`
// is not touched and may be null. Cannot fail. Not re-entrant: drives
// randomPool, rc4State and sha1State. Time depends on length and on whether
// it gathers; memory access depends on the secret RC4 state.
void RandomFill(std::uint8_t* buffer, std::uint32_t length);

}  // namespace velmora
