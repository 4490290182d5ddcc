#include "lib/export/caller_memory.h"

#include <cstring>

#include "primitives/declassify.h"
#include "primitives/sha1.h"

namespace velmora {

bool CopyTextIn(const char* text, char* out, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (Declassify(c == '\0')) return false;
    out[i] = c;
  }
  return Declassify(text[length] == '\0');
}

// Not inlined: the state lies in this frame, below the export's, where the
// stack scrub reaches; the digest loop leaves it zero in any case.
__attribute__((noinline)) void DigestMessage(const void* message, std::uint32_t length,
                                             std::uint8_t* digest) {
  Sha1State state;
  Sha1Digest(state, digest, length, message);
}

void ClearCallerBuffer(char* out, std::size_t size) {
  std::memset(out, 0, size);
  // The call overwrites these bytes later: the zeros must be stored all the
  // same, as the proof comes from storing them.
  __asm__ volatile("" : : "r"(out) : "memory");
}

void CopyOut(const char* from, char* out, std::size_t size) {
  std::memcpy(out, from, size);
}

}  // namespace velmora
