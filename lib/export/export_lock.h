#pragma once

namespace velmora {

// The lock every export holds for its whole run. The exports share one
// Workspace (the nonce slot and the random pool among it): two overlapping
// signing calls could sign with one nonce, and two signatures with one nonce
// reveal the private key. Constant-initialised; allocates nothing.
//
// A fork waits until the lock is free and takes it, and both processes leave
// the fork with it free again: a child forked while another thread of the
// parent is inside an export would otherwise hang on its first call.
void LockExports();
void UnlockExports();

}  // namespace velmora
