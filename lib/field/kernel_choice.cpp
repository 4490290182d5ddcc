/*
 * Lets callers force the build's kernel: once forced, KernelUsesMulx reports false even where the
 * processor has BMI2.
 */
#include "lib/field/kernel_choice.h"

namespace velmora {

namespace {

// False until KernelForceBaseline sets it, so by default BMI2 alone decides.
bool forceBaseline = false;

}  // namespace

void KernelForceBaseline(bool force) {
  forceBaseline = force;
}

bool KernelUsesMulx() {
#if VELMORA_HAVE_MULX_KERNEL
  return !forceBaseline && CpuHas(kCpuBmi2);
#else
  return false;
#endif
}

}  // namespace velmora
