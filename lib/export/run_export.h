#pragma once

#include <cstdint>

#include "lib/export/export_epilogue.h"
#include "lib/export/export_lock.h"
#include "primitives/secure_wipe.h"

namespace velmora {

// How every export runs once it has checked its arguments and copied in what
// it reads of the caller's memory (`ready`: whether all of that went well):
// takes the lock, runs `body` on the call record, wipes the slots and releases
// the lock (EndLockedWork), hands the result to `deliver`, which writes what
// the caller gets, then wipes the call record and leaves through LeaveExport.
// Not ready, it only wipes and leaves. The lock is taken and released here
// alone. The body is never inlined, so that its frames lie below the export's,
// where the stack scrub reaches; this runner is always inlined, so that the
// call record and the scrub's frame are the export's own.
template <typename Call, typename Body, typename Deliver>
__attribute__((always_inline)) inline std::int32_t RunExport(bool ready, Call& call, Body body,
                                                             Deliver deliver) {
  std::int32_t result = 0;
  if (ready) {
    LockExports();
    result = EndLockedWork(body(call));
    deliver(result);
  }
  SecureWipe(&call, sizeof call);
  return LeaveExport(result);
}

}  // namespace velmora
