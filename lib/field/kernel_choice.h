// Which kernel the curve's hot paths run (fixed-base and joint
// multiplication), chosen per call from what the processor has: on x86-64,
// the wide kernel with its products on MULX where BMI2 is present, else the
// build's kernel. Both compute the same values in the same constant time; the
// choice depends on the processor only.
#pragma once

#include "lib/field/kernel.h"
#include "primitives/cpu_features.h"

#if VELMORA_HAVE_X86_64_KERNEL && defined(__SIZEOF_INT128__) && \
    !defined(VELMORA_PORTABLE_ARITHMETIC)
#define VELMORA_HAVE_MULX_KERNEL 1
#else
#define VELMORA_HAVE_MULX_KERNEL 0
#endif

namespace velmora {

// Whether WithChosenKernel runs MulxKernel: where the processor has BMI2. The
// tests run the build's kernel on such a processor too by hiding BMI2
// (CpuFeaturesHide).
inline bool KernelUsesMulx() {
#if VELMORA_HAVE_MULX_KERNEL
  return CpuHas(kCpuBmi2);
#else
  return false;
#endif
}

// body(K{}) for the chosen kernel K; body is a generic lambda.
template <typename Body>
decltype(auto) WithChosenKernel(Body&& body) {
#if VELMORA_HAVE_MULX_KERNEL
  if (KernelUsesMulx()) return body(MulxKernel{});
#endif
  return body(BuildKernel{});
}

}  // namespace velmora
