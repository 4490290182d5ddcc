// An allocator that never succeeds, linked in place of platform/memory_block.cpp
// to drive a program down its out-of-memory path. It defines every routine of
// that file, so the linker never pulls the real one out of the platform library.

#include "platform/memory_block.h"

namespace velmora::platform {

void* AllocateBlock(std::size_t) {
  return nullptr;
}

void ReleaseBlock(void*) {}

}  // namespace velmora::platform
