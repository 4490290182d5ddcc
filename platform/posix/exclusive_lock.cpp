#include "platform/exclusive_lock.h"

namespace velmora::platform {

void ExclusiveLock::lock() {
  mutex_.lock();
}

void ExclusiveLock::unlock() {
  mutex_.unlock();
}

}  // namespace velmora::platform
