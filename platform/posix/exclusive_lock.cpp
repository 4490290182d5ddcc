#include "platform/exclusive_lock.h"

#include <atomic>

namespace velmora::platform {

namespace {

// The lock the fork handlers take and free. Written before the handlers are
// registered; every caller passes the same lock.
constinit std::atomic<ExclusiveLock*> forkLock{nullptr};
constinit pthread_once_t forkHandlersOnce = PTHREAD_ONCE_INIT;

void TakeBeforeFork() {
  forkLock.load(std::memory_order_relaxed)->lock();
}

void FreeAfterFork() {
  forkLock.load(std::memory_order_relaxed)->unlock();
}

// pthread_atfork fails only without memory for the record; a process that
// cannot register simply keeps the old hazard of forking during a call.
void RegisterForkHandlers() {
  pthread_atfork(TakeBeforeFork, FreeAfterFork, FreeAfterFork);
}

}  // namespace

// A default mutex neither fails to lock nor to unlock when used as documented.
void ExclusiveLock::lock() {
  pthread_mutex_lock(&mutex_);
}

void ExclusiveLock::unlock() {
  pthread_mutex_unlock(&mutex_);
}

void FreeAcrossFork(ExclusiveLock& lock) {
  if (forkLock.load(std::memory_order_relaxed) == nullptr) {
    forkLock.store(&lock, std::memory_order_relaxed);
  }
  pthread_once(&forkHandlersOnce, RegisterForkHandlers);
}

}  // namespace velmora::platform
