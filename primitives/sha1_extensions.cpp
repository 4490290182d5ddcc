/*
 * Chooses between the SHA-extensions compression and the portable one. Availability comes from the
 * build flag and CpuHas, and a test switch can force the portable path. Sha1CompressWithExtensions
 * instantiates the shared block loop with the real instructions.
 */
#include "primitives/sha1_extensions.h"

#include "primitives/cpu_features.h"
#include "primitives/sha1_extensions_compress.h"

namespace velmora {

namespace {

bool forcePortable = false;

}  // namespace

bool Sha1ExtensionsAvailable() {
#if VELMORA_SHA1_EXTENSIONS
  return CpuHas(kCpuShaNi | kCpuSsse3 | kCpuSse41);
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
