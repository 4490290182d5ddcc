#include "primitives/secure_wipe.h"

#include <cstring>

namespace velmora {

void SecureWipe(void* memory, std::size_t size) {
  if (size == 0) return;
  std::memset(memory, 0, size);
  // The empty asm claims to read the memory, so the memset above is not dead.
  __asm__ __volatile__("" : : "r"(memory) : "memory");
}

}  // namespace velmora
