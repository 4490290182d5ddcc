#pragma once

// The constant-time check (tests/constant_time_check.cpp) runs key generation
// and signing under valgrind's memcheck with every secret marked undefined, so
// memcheck reports each branch and each memory address that depends on one.
// Some branches are meant: they test a fact that is public by design, such as
// the length of a key text or that a nonce candidate was out of range and is
// thrown away. Declassify marks such a value as public, so the branch on it is
// not reported. Only the builds that run the check compile the requests in
// (VELMORA_CONSTANT_TIME_CHECK); outside valgrind they cost a few register
// moves, and in every other build they are nothing.
#if defined(VELMORA_VALGRIND_CLIENT_REQUESTS)
#include <valgrind/memcheck.h>
#endif

namespace velmora {

// Marks `size` bytes at `memory` as secret for memcheck where it cannot follow
// secrets itself: a value loaded from a table at a secret index counts as
// defined, so an RC4 permutation keyed with a secret would pass for public.
// Changes nothing in the bytes.
inline void Classify([[maybe_unused]] const void* memory, [[maybe_unused]] unsigned long size) {
#if defined(VELMORA_VALGRIND_CLIENT_REQUESTS)
  VALGRIND_MAKE_MEM_UNDEFINED(memory, size);
#endif
}

// Returns `value` unchanged, marked as defined for memcheck.
template <typename T>
inline T Declassify(T value) {
#if defined(VELMORA_VALGRIND_CLIENT_REQUESTS)
  VALGRIND_MAKE_MEM_DEFINED(&value, sizeof value);
#endif
  return value;
}

}  // namespace velmora
