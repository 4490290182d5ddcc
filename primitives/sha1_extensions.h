#pragma once

#include <cstdint>

// The extensions exist only on x86; elsewhere the portable compression is all there is.
#if defined(__x86_64__) || defined(__i386__)
#define VELMORA_SHA1_EXTENSIONS 1
#else
#define VELMORA_SHA1_EXTENSIONS 0
#endif

namespace velmora {

// SHA-1 compression with the x86 SHA extensions (SHA1RNDS4, SHA1NEXTE, SHA1MSG1,
// SHA1MSG2, with SSSE3 for the byte order). Sha1Digest uses it when the
// processor has them; the portable compression stays the fallback.

// True when this build can use the extensions and the processor reports SHA,
// SSSE3 and SSE4.1 (CpuFeatures).
bool Sha1ExtensionsAvailable();

#if VELMORA_SHA1_EXTENSIONS
// chainingValue := the chaining value after compressing the `blocks` 64-byte
// blocks at `data` (FIPS 180-4 order, H0..H4). `data` needs no alignment and
// may overlap nothing but itself. Keeps the working words and the schedule in
// vector registers; time depends only on `blocks`. Call it only when
// Sha1ExtensionsAvailable() is true.
void Sha1CompressWithExtensions(std::uint32_t chainingValue[5], const std::uint8_t* data,
                                std::uint32_t blocks);
#endif

// Test-only switch: true makes Sha1Digest use the portable compression even when
// the extensions are there. Not re-entrant, like Sha1Digest itself.
void Sha1ForcePortable(bool force);

// True when the next Sha1Digest will compress with the extensions.
bool Sha1UsesExtensions();

}  // namespace velmora
