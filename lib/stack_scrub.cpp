/*
 * Wipes a local array of kStackScrubBytes, overwriting the stack below its caller.
 */
#include "lib/stack_scrub.h"

#include "primitives/secure_wipe.h"

namespace velmora {

__attribute__((noinline)) void ScrubStack() {
  unsigned char region[kStackScrubBytes];
  SecureWipe(region);
}

}  // namespace velmora
