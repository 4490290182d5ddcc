#include "primitives/cpu_features.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace velmora {

namespace {

// Set on every answer, so that 0 means "not asked yet" and any processor's
// answer, even one without any feature, is nonzero.
constexpr std::uint32_t kKnown = 1u << 31;

// Relaxed: every thread that asks computes the same value, so a thread that
// does not yet see another's store only asks the processor itself.
constinit std::atomic<std::uint32_t> known{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

#if defined(__x86_64__) || defined(__i386__)
// XCR0: which register states the operating system saves on a switch. A
// processor may have AVX while the system leaves ymm unsaved (and then the
// instructions fault).
std::uint32_t SavedRegisterStates() {
  std::uint32_t low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}

std::uint32_t AskProcessor() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  std::uint32_t features = 0;
  // On x86-64 SSE is part of the architecture; on i686 CPUID says it, and a
  // system that did not enable it could not run at all today.
  if ((edx & bit_SSE) != 0) features |= kCpuSse;
  if ((ecx & bit_SSSE3) != 0) features |= kCpuSsse3;
  if ((ecx & bit_SSE4_1) != 0) features |= kCpuSse41;
  const bool osSavesState = (ecx & bit_OSXSAVE) != 0;
  constexpr std::uint32_t kXmmAndYmm = 0x6;
  if ((ecx & bit_AVX) != 0 && osSavesState && (SavedRegisterStates() & kXmmAndYmm) == kXmmAndYmm) {
    features |= kCpuAvx;
  }
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    if ((ebx & bit_SHA) != 0) features |= kCpuShaNi;
    if ((ebx & bit_BMI2) != 0) features |= kCpuBmi2;
  }
  return features;
}
#else
std::uint32_t AskProcessor() {
  return 0;
}
#endif

}  // namespace

std::uint32_t CpuFeatures() {
  std::uint32_t features = known.load(std::memory_order_relaxed);
  if (features == 0) {
    features = AskProcessor() | kKnown;
    known.store(features, std::memory_order_relaxed);
  }
  return features & ~kKnown;
}

void CpuFeaturesHide(std::uint32_t hidden) {
  known.store((AskProcessor() & ~hidden) | kKnown, std::memory_order_relaxed);
}

}  // namespace velmora
