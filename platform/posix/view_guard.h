#pragma once

#include <cstddef>

#include "platform/system_error.h"

namespace velmora::platform {

// Guards a mapped view of a file against the file being shortened while it is
// mapped. Reading a page past the file's new end raises SIGBUS; for an address
// in a guarded view, the handler maps zeros over the view from that page on and
// notes the change, so the read goes on and the program stays alive (a signal
// cannot be turned into an error any other way without jumping out of the
// library, which holds a lock and secrets while it reads). Other SIGBUS faults
// reach the handler that was there before.

// Guards the `size` bytes at `view`; returns the guard's number, or -1 with the
// system's reason in `error` when no guard is free or the handler cannot be set.
int GuardView(const void* view, std::size_t size, SystemError& error);

// True once a read of the guarded view found part of the file gone.
bool ViewChanged(int guard);

// Ends the guard (before the view is unmapped); -1 does nothing.
void ReleaseViewGuard(int guard);

}  // namespace velmora::platform
