#pragma once

#include <mutex>

namespace velmora {

// Held by every export for its whole run. The exports share one Workspace (the
// nonce slot and the random pool among it): two overlapping signing calls could
// sign with one nonce, and two signatures with one nonce reveal the private key.
// std::mutex is constant-initialised and allocates nothing.
extern std::mutex exportLock;

}  // namespace velmora
