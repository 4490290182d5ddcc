#include "platform/secret_memory.h"

#include <sys/mman.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace velmora::platform {

void GuardSecretMemory(void* memory, std::size_t size) {
#if defined(__linux__)
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
  // Locks whole pages, shared with whatever else lies there; never unlocked,
  // as another secret may share a page: the process is short-lived.
  ::mlock(memory, size);
}

}  // namespace velmora::platform
