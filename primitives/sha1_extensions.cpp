#include "primitives/sha1_extensions.h"

#include "primitives/sha1_extensions_compress.h"

#if VELMORA_SHA1_EXTENSIONS
#include <cpuid.h>
#endif

namespace velmora {

namespace {

bool forcePortable = false;

#if VELMORA_SHA1_EXTENSIONS
bool ProcessorHasShaExtensions() {
  unsigned eax, ebx, ecx, edx;
  if (__get_cpuid_max(0, nullptr) < 7) return false;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool ssse3 = (ecx & bit_SSSE3) != 0;
  const bool sse41 = (ecx & bit_SSE4_1) != 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = (ebx & bit_SHA) != 0;
  return ssse3 && sse41 && sha;
}
#endif

}  // namespace

bool Sha1ExtensionsAvailable() {
#if VELMORA_SHA1_EXTENSIONS
  static const bool available = ProcessorHasShaExtensions();
  return available;
#else
  return false;
#endif
}

void Sha1ForcePortable(bool force) {
  forcePortable = force;
}

bool Sha1UsesExtensions() {
  return !forcePortable && Sha1ExtensionsAvailable();
}

#if VELMORA_SHA1_EXTENSIONS
VELMORA_SHA_TARGET void Sha1CompressWithExtensions(std::uint32_t chainingValue[5],
                                                   const std::uint8_t* data, std::uint32_t blocks) {
  sha1_extensions::CompressBlocks<sha1_extensions::ShaInstructions>(chainingValue, data, blocks);
}
#endif

}  // namespace velmora
