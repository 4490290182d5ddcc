/*
 * Thin malloc and free wrappers; ReleaseBlock accepts null, as free does.
 */
#include "platform/memory_block.h"

#include <cstdlib>

namespace velmora::platform {

void* AllocateBlock(std::size_t size) {
  return std::malloc(size);
}

void ReleaseBlock(void* block) {
  std::free(block);
}

}  // namespace velmora::platform
