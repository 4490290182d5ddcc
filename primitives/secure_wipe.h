#pragma once

#include <cstddef>

namespace velmora {

// Sets `size` bytes at `memory` to zero in a way the compiler may not drop,
// even when the memory is dead afterwards. Use it for every secret and scratch.
void SecureWipe(void* memory, std::size_t size);

template <typename T>
void SecureWipe(T& object) {
  SecureWipe(&object, sizeof object);
}

}  // namespace velmora
