/*
 * Holds the one export lock; LockExports hands it to platform::FreeAcrossFork, then takes it.
 */
#include "lib/export/export_lock.h"

#include "platform/exclusive_lock.h"

namespace velmora {

namespace {

constinit platform::ExclusiveLock exportLock;

}  // namespace

void LockExports() {
  platform::FreeAcrossFork(exportLock);
  exportLock.lock();
}

void UnlockExports() {
  exportLock.unlock();
}

}  // namespace velmora
