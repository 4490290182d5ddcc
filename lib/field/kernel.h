// The arithmetic kernel this build runs: BuildKernel is the wide kernel where the
// compiler has unsigned __int128, unless the build sets
// VELMORA_PORTABLE_ARITHMETIC, and the portable kernel everywhere else. Both
// kernels are compiled wherever they can be, so the tests run every case on
// each.
#pragma once

#include "lib/field/kernel_portable.h"
#include "lib/field/kernel_x86_64.h"

#if defined(__SIZEOF_INT128__)
#include "lib/field/kernel_wide.h"
#endif

namespace velmora {

#if defined(__SIZEOF_INT128__) && !defined(VELMORA_PORTABLE_ARITHMETIC)
using BuildKernel = WideKernel;
inline constexpr const char* kKernelName = "wide";
#else
using BuildKernel = PortableKernel;
inline constexpr const char* kKernelName = "portable";
#endif

}  // namespace velmora
