/*
 * Asks Windows to keep secret memory out of the page file; VirtualLock's result is ignored.
 */
#include "platform/secret_memory.h"

#include <windows.h>

namespace velmora::platform {

void GuardSecretMemory(void* memory, std::size_t size) {
  VirtualLock(memory, size);
}

}  // namespace velmora::platform
