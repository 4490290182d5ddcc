#include "platform/exclusive_lock.h"

#include <windows.h>

namespace velmora::platform {

namespace {

// SRWLOCK is a struct holding one pointer, and SRWLOCK_INIT sets it to null: the
// lock's pointer-sized state is that struct.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && alignof(SRWLOCK) == alignof(void*));

SRWLOCK* SlimLock(void** state) {
  return reinterpret_cast<SRWLOCK*>(state);
}

}  // namespace

void ExclusiveLock::lock() {
  AcquireSRWLockExclusive(SlimLock(&state_));
}

void ExclusiveLock::unlock() {
  ReleaseSRWLockExclusive(SlimLock(&state_));
}

}  // namespace velmora::platform

namespace velmora::platform {

void FreeAcrossFork(ExclusiveLock&) {}

}  // namespace velmora::platform
