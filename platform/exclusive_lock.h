#pragma once

#if !defined(_WIN32)
#include <pthread.h>
#endif

namespace velmora::platform {

// A lock that is constant-initialised, so a static one is ready before any code
// runs, and that never allocates. On Windows a slim reader/writer lock taken
// exclusively (its state is one pointer, zero when free); elsewhere a pthread
// mutex. Taken and released by hand: no std::mutex or std::lock_guard, whose
// runtime support the Windows DLL does without. Not recursive.
class ExclusiveLock {
 public:
  constexpr ExclusiveLock() = default;
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  void lock();
  void unlock();

 private:
#if defined(_WIN32)
  void* state_ = nullptr;  // an SRWLOCK: SRWLOCK_INIT is a null pointer
#else
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
#endif
};

// Makes fork() wait until `lock` is free and take it, then free it in the
// parent and in the child, whose only thread is the one that forked: a child
// never starts with the lock held by a thread it does not have. Registered with
// the system on the first call, for that call's lock (one lock per process);
// later calls cost one atomic load. Windows has no fork: nothing to do there.
void FreeAcrossFork(ExclusiveLock& lock);

}  // namespace velmora::platform
