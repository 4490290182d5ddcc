#include "lib/contract.h"

namespace velmora {

// velmora.dll's release build: it links no C runtime and has no console of its
// own, so a broken contract stops the host at once with an illegal-instruction
// exception, which a debugger shows at this place.
void ContractBroken(const char*, const char*, int) {
  __builtin_trap();
}

}  // namespace velmora
