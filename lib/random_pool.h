#pragma once

#include <cstdint>

namespace velmora {

struct RandomPool {
  std::uint8_t sourceDigests[80];  // four sample digests; first 32 bytes take the memory sample
  std::uint8_t seedKey[20];        // RC4 key; first 16 bytes are the raw sample area
  std::uint32_t bytesSinceSeed;    // 0: the next request gathers first
  std::uint32_t seedProcessId;     // process that gathered the current seed
};

}  // namespace velmora
