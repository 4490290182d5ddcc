#pragma once

#include <cstdint>

namespace velmora {

// Every export's way out once it has taken the lock and done its work: wipes
// the export slots, releases the lock, scrubs the stack the work used
// (ScrubStack), and last clears the registers the caller does not expect to be
// preserved, which may still hold limbs of a key or a nonce. Returns `result`
// in the return register, which it leaves alone; the registers the caller
// expects preserved are left to the compiler, which restores them.
std::int32_t LeaveExport(std::int32_t result);

}  // namespace velmora
