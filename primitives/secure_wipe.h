#pragma once

#include <cstddef>
#include <cstring>

namespace velmora {

// Sets `size` bytes at `memory` to zero in a way the compiler may not drop,
// even when the memory is dead afterwards. Use it for every secret and scratch.
void SecureWipe(void* memory, std::size_t size);

// Inline for fixed-size records, so wiping a few limbs in the arithmetic costs
// a few stores rather than a call; the empty asm keeps the stores as above.
template <typename T>
inline void SecureWipe(T& object) {
  std::memset(&object, 0, sizeof object);
  __asm__ __volatile__("" : : "r"(&object) : "memory");
}

}  // namespace velmora
