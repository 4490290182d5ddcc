#include "lib/export/export_epilogue.h"

#include "lib/export/export_lock.h"
#include "lib/export/export_slots.h"
#include "lib/export/stack_scrub.h"
#include "primitives/cpu_features.h"

namespace velmora {

namespace {

// The registers a callee may change without restoring, other than the return
// register: the compiler leaves values of the library in them (the nonce's
// byte-order conversion in vector registers, say), where the host's next call
// or a signal frame would copy them to memory. Listed as clobbers, so the
// compiler keeps nothing it needs in them across the clearing.
#if defined(__x86_64__) && defined(_WIN64)
// Win64: xmm6-xmm15 belong to the caller and are left alone; their upper halves
// (and all of ymm0-ymm5) do not, and vzeroupper clears them.
__attribute__((always_inline)) inline void ClearScratchRegisters() {
  if (CpuHas(kCpuAvx)) __asm__ volatile("vzeroupper" ::: "memory");
  __asm__ volatile(
      "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
      "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
      "xorl %%ecx, %%ecx\n\txorl %%edx, %%edx\n\txorl %%r8d, %%r8d\n\t"
      "xorl %%r9d, %%r9d\n\txorl %%r10d, %%r10d\n\txorl %%r11d, %%r11d"
      :
      :
      : "rcx", "rdx", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5",
        "memory", "cc");
}
#elif defined(__x86_64__)
// System V: every vector register belongs to the callee. vzeroall clears all
// sixteen whole; without AVX the xmm registers are all there is.
#define VELMORA_XMM_CLOBBERS                                                               \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", \
      "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
__attribute__((always_inline)) inline void ClearScratchRegisters() {
  if (CpuHas(kCpuAvx)) {
    __asm__ volatile("vzeroall" ::: VELMORA_XMM_CLOBBERS, "memory");
  } else {
    __asm__ volatile(
        "pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\t"
        "pxor %%xmm3, %%xmm3\n\tpxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\t"
        "pxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\tpxor %%xmm8, %%xmm8\n\t"
        "pxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
        "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\t"
        "pxor %%xmm15, %%xmm15" ::
            : VELMORA_XMM_CLOBBERS, "memory");
  }
  __asm__ volatile(
      "xorl %%ecx, %%ecx\n\txorl %%edx, %%edx\n\txorl %%esi, %%esi\n\txorl %%edi, %%edi\n\t"
      "xorl %%r8d, %%r8d\n\txorl %%r9d, %%r9d\n\txorl %%r10d, %%r10d\n\txorl %%r11d, %%r11d"
      :
      :
      : "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "memory", "cc");
}
#undef VELMORA_XMM_CLOBBERS
#elif defined(__i386__)
// i686: xmm0-xmm7 where the processor has them (xorps is SSE's own), and the
// two scratch integer registers. A build whose compiler may not use SSE keeps
// nothing in the vector registers and cannot name them as clobbers.
#if defined(__SSE__)
#define VELMORA_XMM_CLOBBERS "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
#else
#define VELMORA_XMM_CLOBBERS
#endif
__attribute__((always_inline)) inline void ClearScratchRegisters() {
  if (CpuHas(kCpuSse)) {
    __asm__ volatile(
        "xorps %%xmm0, %%xmm0\n\txorps %%xmm1, %%xmm1\n\txorps %%xmm2, %%xmm2\n\t"
        "xorps %%xmm3, %%xmm3\n\txorps %%xmm4, %%xmm4\n\txorps %%xmm5, %%xmm5\n\t"
        "xorps %%xmm6, %%xmm6\n\txorps %%xmm7, %%xmm7" ::
            : VELMORA_XMM_CLOBBERS "memory");
  }
  __asm__ volatile("xorl %%ecx, %%ecx\n\txorl %%edx, %%edx" ::: "ecx", "edx", "memory", "cc");
}
#undef VELMORA_XMM_CLOBBERS
#else
// Elsewhere the stack scrub is all there is.
inline void ClearScratchRegisters() {}
#endif

}  // namespace

std::int32_t EndLockedWork(std::int32_t result) {
  ClearExportSlots();
  UnlockExports();
  return result;
}

std::int32_t LeaveExport(std::int32_t result) {
  // After the unlock, so that whatever the unlock leaves on the stack goes too.
  ScrubStack();
  ClearScratchRegisters();
  return result;
}

}  // namespace velmora
