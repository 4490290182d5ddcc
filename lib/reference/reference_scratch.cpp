/*
 * Defines the reference routines' single shared scratch area, zero-initialised at load.
 */
#include "lib/reference/reference_scratch.h"

namespace velmora {

constinit ReferenceScratch referenceScratch{};

}  // namespace velmora
