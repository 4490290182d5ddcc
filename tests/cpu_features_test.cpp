// The processor features the library chooses code by agree with what the
// kernel reports in /proc/cpuinfo (which clears avx when the system does not
// save the ymm registers), and the first answer is the one kept.

#include "primitives/cpu_features.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

#if (defined(__x86_64__) || defined(__i386__)) && defined(__linux__)
TEST(CpuFeatures, AgreeWithTheKernel) {
  // An emulator shows the program a processor of its own, not the host's.
  if (const char* emulator = std::getenv("VELMORA_EMULATOR")) {
    GTEST_SKIP() << "under emulation (" << emulator
                 << "): /proc/cpuinfo describes another processor";
  }
  std::ifstream cpuinfo("/proc/cpuinfo");
  ASSERT_TRUE(cpuinfo) << "cannot read /proc/cpuinfo";
  std::string line, flags;
  while (flags.empty() && std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) == 0) flags = line + ' ';
  }
  ASSERT_FALSE(flags.empty()) << "no flags line in /proc/cpuinfo";
  const struct {
    CpuFeature feature;
    const char* flag;
  } cases[] = {
      {kCpuSse, " sse "},      {kCpuSsse3, " ssse3 "}, {kCpuSse41, " sse4_1 "},
      {kCpuShaNi, " sha_ni "}, {kCpuAvx, " avx "},     {kCpuBmi2, " bmi2 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CpuHas(c.feature), flags.find(c.flag) != std::string::npos) << c.flag;
  }
}
#else
TEST(CpuFeatures, NoneOffX86) {
  EXPECT_EQ(CpuFeatures(), 0u);
}
#endif

// Threads asking at once all get one answer, the one a later call still gives.
TEST(CpuFeatures, OneAnswerForEveryThread) {
  std::vector<std::uint32_t> answers(8);
  std::vector<std::thread> threads;
  for (std::uint32_t& answer : answers) threads.emplace_back([&answer] { answer = CpuFeatures(); });
  for (std::thread& t : threads) t.join();
  for (std::uint32_t answer : answers) EXPECT_EQ(answer, CpuFeatures());
}

}  // namespace
}  // namespace velmora
