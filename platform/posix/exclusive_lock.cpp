#include "platform/exclusive_lock.h"

namespace velmora::platform {

// A default mutex neither fails to lock nor to unlock when used as documented.
void ExclusiveLock::lock() {
  pthread_mutex_lock(&mutex_);
}

void ExclusiveLock::unlock() {
  pthread_mutex_unlock(&mutex_);
}

}  // namespace velmora::platform
