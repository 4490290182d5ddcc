#pragma once

#include <cstddef>
#include <cstring>

namespace velmora {

// Sets `size` bytes at `memory` to zero in a way the compiler may not drop,
// even when the memory is dead afterwards. Use it for every secret and scratch.
void SecureWipe(void* memory, std::size_t size);

// Inline for fixed-size records, so wiping a few limbs in the arithmetic costs
// a few stores rather than a call. The empty asm reads the object from memory,
// so the zeros must be stored, and it names nothing else: values of other
// objects held in registers stay there instead of being reloaded after every
// wipe, as a "memory" clobber would force.
template <typename T>
inline void SecureWipe(T& object) {
  std::memset(&object, 0, sizeof object);
  __asm__ __volatile__("" : : "m"(object));
}

}  // namespace velmora
