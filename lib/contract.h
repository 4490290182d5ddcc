#pragma once

#include <cstdint>

// VELMORA_EXPECTS(condition) checks a precondition of a routine's contract: the
// active modulus a routine depends on, an input that must be reduced, records
// that must be distinct. Builds with VELMORA_CHECK_CONTRACTS (the sanitizer
// builds) name the broken condition on standard error and abort; elsewhere the
// macro compiles to nothing and the condition is not evaluated, so a check may
// cost what it likes.
//
// VELMORA_REQUIRE(condition) checks a precondition in every build, the same
// way: for the few whose check costs next to nothing beside the routine and
// whose breach would otherwise give a wrong result without a sign.
#define VELMORA_REQUIRE(condition) \
  ((condition) ? static_cast<void>(0) : ::velmora::ContractBroken(#condition, __FILE__, __LINE__))

#if defined(VELMORA_CHECK_CONTRACTS)
#define VELMORA_EXPECTS(condition) \
  ((condition) ? static_cast<void>(0) : ::velmora::ContractBroken(#condition, __FILE__, __LINE__))
#else
#define VELMORA_EXPECTS(condition) static_cast<void>(0)
#endif

namespace velmora {

// Writes "file:line: contract broken: condition" to standard error and aborts.
[[noreturn]] void ContractBroken(const char* condition, const char* file, int line);

// True when the objects a and b share at least one byte.
template <typename A, typename B>
bool Overlap(const A& a, const B& b) {
  const auto aBegin = reinterpret_cast<std::uintptr_t>(&a);
  const auto bBegin = reinterpret_cast<std::uintptr_t>(&b);
  return aBegin < bBegin + sizeof b && bBegin < aBegin + sizeof a;
}

}  // namespace velmora
