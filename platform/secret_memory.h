#pragma once

#include <cstddef>

namespace velmora::platform {

// Keeps the `size` bytes at `memory`, which are about to hold a secret (the
// text of a private key), out of core dumps and swap as far as the system
// allows. On Linux the whole process stops being dumpable from then on
// (PR_SET_DUMPABLE 0: no core dump, and no other process of the user may
// trace it and read the key), and the pages are locked in memory (mlock)
// within the process's limit; on Windows the pages are locked (VirtualLock).
// A refusal leaves things as they were: the secret is still wiped after use.
void GuardSecretMemory(void* memory, std::size_t size);

}  // namespace velmora::platform
