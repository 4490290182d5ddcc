#include "lib/export/stack_scrub.h"

#include <cstdint>

namespace velmora {

// Word stores of its own rather than memset: a sanitizer's memset runs frames
// of its own below this one, deeper than the region. Not instrumented for the
// same reason: no redzones around the region.
__attribute__((noinline, no_sanitize("address", "thread"))) void ScrubStack() {
  constexpr std::size_t kWords = kStackScrubBytes / sizeof(std::uintptr_t);
  volatile std::uintptr_t region[kWords];
  for (std::size_t i = 0; i < kWords; ++i) region[i] = 0;
  __asm__ volatile("" : : "r"(region) : "memory");
}

}  // namespace velmora
