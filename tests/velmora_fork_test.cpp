// A process forked while another of its threads is inside an export: the child
// must not inherit the library's lock held (it would hang on its first call),
// and must not inherit the parent's random pool as it is (it would sign with
// the parent's next nonce, and two signatures with one nonce give the key).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "lib/velmora.h"

namespace {

constexpr char kMessage[] = "signed on both sides of a fork";
constexpr std::uint32_t kLength = sizeof kMessage - 1;

// In the child: sign once and send the text up the pipe. A hang ends by the
// alarm's signal, which the parent sees.
[[noreturn]] void SignInChild(const char* privateKey, int to) {
  alarm(5);
  char signature[VELMORA_SIGNATURE_BUFFER] = {};
  const int status = ECDSA_Sign(privateKey, kMessage, kLength, signature) == 1 ? 0 : 1;
  const ssize_t written = write(to, signature, sizeof signature);
  _exit(written == static_cast<ssize_t>(sizeof signature) ? status : 2);
}

TEST(VelmoraFork, AChildForkedDuringACallSignsWithAFreshNonce) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER], privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  ASSERT_EQ(ECDSA_Keygen(publicKey, privateKey), 1);

  // The first thread signs without pause and keeps every signature it makes.
  std::atomic<bool> stop{false};
  std::mutex parentLock;
  std::set<std::string> parentSignatures;
  std::thread signer([&] {
    while (!stop.load()) {
      char signature[VELMORA_SIGNATURE_BUFFER];
      if (ECDSA_Sign(privateKey, kMessage, kLength, signature) != 1) continue;
      const std::lock_guard guard(parentLock);
      parentSignatures.insert(signature);
    }
  });

  constexpr int kForks = 20;
  std::set<std::string> childSignatures;
  for (int round = 0; round < kForks; ++round) {
    std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 7)));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      SignInChild(privateKey, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    char signature[VELMORA_SIGNATURE_BUFFER] = {};
    const ssize_t got = read(pipeEnds[0], signature, sizeof signature);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) {
      ADD_FAILURE() << "round " << round << ": the child was ended by signal " << WTERMSIG(status)
                    << (WTERMSIG(status) == SIGALRM ? " (it hung in its call)" : "");
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof signature)) << "round " << round;
    EXPECT_EQ(ECDSA_Verify(publicKey, kMessage, kLength, signature), 1)
        << "round " << round << ": " << signature;
    childSignatures.insert(signature);
  }
  stop = true;
  signer.join();

  // Without a reseed in the child, its signature is the one the parent's next
  // call makes.
  EXPECT_EQ(childSignatures.size(), static_cast<std::size_t>(kForks));
  for (const std::string& signature : childSignatures) {
    EXPECT_EQ(parentSignatures.count(signature), 0u) << "the parent signed " << signature << " too";
  }
  std::printf("%d children forked while %zu signatures were made beside them\n", kForks,
              parentSignatures.size());
}

}  // namespace
