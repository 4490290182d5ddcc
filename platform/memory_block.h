#pragma once

#include <cstddef>

namespace velmora::platform {

// Obtains `size` bytes of writable memory, contents unspecified. Returns null
// when the memory cannot be had; callers must check.
void* AllocateBlock(std::size_t size);

// Gives back a block from AllocateBlock. Null does nothing.
void ReleaseBlock(void* block);

}  // namespace velmora::platform
