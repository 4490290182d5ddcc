#pragma once

#include <cstdint>

namespace velmora {

// The end of an export's work under the lock: wipes the export slots and
// releases the lock. Returns `result`. The export writes its results to the
// caller's memory only after it.
std::int32_t EndLockedWork(std::int32_t result);

// Every export's way out, on every path, its early rejections included, and
// the last thing it calls: scrubs the stack the call used (ScrubStack), then
// clears the registers the caller does not expect to be preserved, which may
// still hold limbs of a key or a nonce. Returns `result` in the return
// register, which it leaves alone; the registers the caller expects preserved
// are left to the compiler, which restores them.
std::int32_t LeaveExport(std::int32_t result);

}  // namespace velmora
