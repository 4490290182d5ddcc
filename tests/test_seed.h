// The seed of every randomised test: VELMORA_SEED when it is set, otherwise a
// fresh one. It is printed either way, so a failing run can be replayed with
// the same variable for any test program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace velmora::test {

inline std::uint64_t TestSeed() {
  static const std::uint64_t seed = [] {
    std::uint64_t value;
    if (const char* given = std::getenv("VELMORA_SEED")) {
      value = std::strtoull(given, nullptr, 0);
    } else {
      value = (std::uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    }
    std::printf("VELMORA_SEED=%llu\n", static_cast<unsigned long long>(value));
    return value;
  }();
  return seed;
}

}  // namespace velmora::test
