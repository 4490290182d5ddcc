/*
 * Allocates fixed blocks with GlobalAlloc and frees them; releasing null does nothing.
 */
#include "platform/memory_block.h"

#include <windows.h>

namespace velmora::platform {

void* AllocateBlock(std::size_t size) {
  return GlobalAlloc(GMEM_FIXED, size);
}

void ReleaseBlock(void* block) {
  if (block != nullptr) GlobalFree(block);
}

}  // namespace velmora::platform
