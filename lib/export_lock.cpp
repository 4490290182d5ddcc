/*
 * Defines the constant-initialised lock that every export holds while it runs.
 */
#include "lib/export_lock.h"

namespace velmora {

constinit platform::ExclusiveLock exportLock;

}  // namespace velmora
