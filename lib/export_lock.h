#pragma once

#include "platform/exclusive_lock.h"

namespace velmora {

// Held by every export for its whole run. The exports share one Workspace (the
// nonce slot and the random pool among it): two overlapping signing calls could
// sign with one nonce, and two signatures with one nonce reveal the private key.
// Constant-initialised; allocates nothing.
extern platform::ExclusiveLock exportLock;

}  // namespace velmora
