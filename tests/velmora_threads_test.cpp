// Many threads signing and verifying through libvelmora.so at once. The exports
// share one Workspace; without their lock two signers could share a nonce (then
// their r values repeat) and results would be garbage. Run under ThreadSanitizer
// in CI as well.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/velmora.h"

namespace {

TEST(VelmoraThreads, ConcurrentCallsAllSucceed) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  std::atomic<int> failures{0};
  std::mutex rLock;
  std::set<std::string> rTexts;  // the first 21 characters carry 126 bits of r
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
      char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
      if (ECDSA_Keygen(publicKey, privateKey) != 1) ++failures;
      for (int round = 0; round < kRounds; ++round) {
        const std::string message =
            "thread " + std::to_string(t) + " round " + std::to_string(round);
        const auto length = static_cast<std::uint32_t>(message.size());
        char signature[VELMORA_SIGNATURE_BUFFER];
        if (ECDSA_Sign(privateKey, message.data(), length, signature) != 1) ++failures;
        if (ECDSA_Verify(publicKey, message.data(), length, signature) != 1) ++failures;
        if (ECDSA_Verify(publicKey, message.data(), length - 1, signature) != 0) ++failures;
        const std::lock_guard guard(rLock);
        if (!rTexts.insert(std::string(signature, 21)).second) ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
