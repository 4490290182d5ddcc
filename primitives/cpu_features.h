#pragma once

#include <cstdint>

namespace velmora {

// What the processor offers that the code chooses between at run time. The
// processor is asked once per process, on the first query, and the answer is
// kept in a relaxed atomic word: no function-local static, so no guard, no lock
// and nothing from the C++ runtime (the Windows DLL carries none of it).
enum CpuFeature : std::uint32_t {
  kCpuSse = 1u << 0,    // the xmm registers exist and the system saves them
  kCpuSsse3 = 1u << 1,  // PSHUFB, for SHA-1's byte order
  kCpuSse41 = 1u << 2,  // PEXTRD/PINSRD, for SHA-1's E word
  kCpuShaNi = 1u << 3,  // SHA1RNDS4, SHA1NEXTE, SHA1MSG1, SHA1MSG2
  kCpuAvx = 1u << 4,    // the ymm registers exist and the system saves them
  kCpuBmi2 = 1u << 5,   // MULX, for the field arithmetic's products
};

// The CpuFeature bits this processor has; 0 off x86.
std::uint32_t CpuFeatures();

// For tests: from now on CpuFeatures answers without the bits of `hidden` (0
// gives the processor's whole answer again), so that every form chosen by
// CpuHas can be tried on one machine. It rewrites the word every query reads
// anyway, so the choices cost nothing more for it. Not for concurrent use with
// the exports.
void CpuFeaturesHide(std::uint32_t hidden);

// True when the processor has every bit of `features`.
inline bool CpuHas(std::uint32_t features) {
  return (CpuFeatures() & features) == features;
}

}  // namespace velmora
