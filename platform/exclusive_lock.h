#pragma once

#include <mutex>  // std::lock_guard, and std::mutex outside Windows

namespace velmora::platform {

// A lock for std::lock_guard: constant-initialised, so a static one is ready
// before any code runs, and it never allocates. On Windows a slim reader/writer
// lock taken exclusively (its state is one pointer, zero when free); elsewhere
// std::mutex. Not recursive.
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
  std::mutex mutex_;
#endif
};

}  // namespace velmora::platform
