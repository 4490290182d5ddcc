// Lines signed and verified per second through the command line, one call for
// each batch (velmora sign --lines, velmora verify --lines), beside the rate of
// the library itself, one thread, on the same lines in the same run. What the
// command line adds is reading, writing and checking each line; each figure is
// the median of three rounds. Beside the rates by the clock, the rates per
// second of processor time (the library's thread, the command line's process),
// which a busy machine disturbs less.
//
// Usage: cli_batch_rate [LINES]   (100000 by default)

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/velmora.h"

namespace {

constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

// Rows of the length a licence record has, each one different.
std::vector<std::string> MakeRows(long count) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    rows.push_back("licence," + std::to_string(100000 + i) + ",customer-" +
                   std::to_string(i * 7919 % 1000003) + ",2025-06-30,professional");
  }
  return rows;
}

// Processor seconds of this thread and of the children waited for so far.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ChildSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Seconds per round of `round`, by the clock and by `processor`, each the
// median; negative if a round failed.
struct Timing {
  double clock = -1;
  double processor = -1;
};

template <typename Round>
Timing MedianSeconds(Round round, double (*processor)()) {
  double clock[kRounds];
  double used[kRounds];
  for (int i = 0; i < kRounds; ++i) {
    const auto start = Clock::now();
    const double startUsed = processor();
    if (!round()) return {};
    clock[i] = std::chrono::duration<double>(Clock::now() - start).count();
    used[i] = processor() - startUsed;
  }
  std::sort(clock, clock + kRounds);
  std::sort(used, used + kRounds);
  return {clock[kRounds / 2], used[kRounds / 2]};
}

bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 100000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: cli_batch_rate [LINES]\n");
    return 2;
  }
  std::string folder = (std::filesystem::temp_directory_path() / "cli_batch_rate.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 2;
  const std::vector<std::string> rows = MakeRows(count);
  {
    std::ofstream file(folder + "/rows");
    for (const std::string& row : rows) file << row << '\n';
  }
  const std::string cli = Quoted(VELMORA_CLI_PATH);
  const std::string in = "cd " + Quoted(folder) + " && ";
  if (!Run(in + cli + " keygen key")) return 2;

  // The library: a key pair of its own, every row signed, then every row checked.
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  if (ECDSA_Keygen(publicKey, privateKey) != 1) return 2;
  std::vector<std::string> signatures(rows.size(), std::string(VELMORA_SIGNATURE_BUFFER, '\0'));
  const Timing librarySign = MedianSeconds(
      [&] {
        for (std::size_t i = 0; i < rows.size(); ++i) {
          if (ECDSA_Sign(privateKey, rows[i].data(), static_cast<std::uint32_t>(rows[i].size()),
                         signatures[i].data()) != 1) {
            return false;
          }
        }
        return true;
      },
      ThreadSeconds);
  const Timing libraryVerify = MedianSeconds(
      [&] {
        for (std::size_t i = 0; i < rows.size(); ++i) {
          if (ECDSA_Verify(publicKey, rows[i].data(), static_cast<std::uint32_t>(rows[i].size()),
                           signatures[i].c_str()) != 1) {
            return false;
          }
        }
        return true;
      },
      ThreadSeconds);

  // The command line: one call for all rows each way; -q, so that the check
  // succeeds only when every line is valid.
  const Timing cliSign = MedianSeconds(
      [&] { return Run(in + cli + " sign key.key --lines rows >signed"); }, ChildSeconds);
  const Timing cliVerify = MedianSeconds(
      [&] { return Run(in + cli + " verify -q key.pub --lines signed"); }, ChildSeconds);
  std::filesystem::remove_all(folder);
  if (librarySign.clock < 0 || libraryVerify.clock < 0 || cliSign.clock < 0 ||
      cliVerify.clock < 0) {
    std::fprintf(stderr, "cli_batch_rate: a round failed\n");
    return 1;
  }
  const double n = static_cast<double>(count);
  std::printf("%ld lines in one call each way; lines per second, median of %d rounds\n", count,
              kRounds);
  std::printf("%-7s %10s %10s %6s   %s\n", "", "library", "velmora", "ratio",
              "per processor second: library, velmora, ratio");
  const auto row = [&](const char* name, const Timing& library, const Timing& velmora) {
    std::printf("%-7s %10.0f %10.0f %6.2f   %10.0f %10.0f %6.2f\n", name, n / library.clock,
                n / velmora.clock, library.clock / velmora.clock, n / library.processor,
                n / velmora.processor, library.processor / velmora.processor);
  };
  row("sign", librarySign, cliSign);
  row("verify", libraryVerify, cliVerify);
  return 0;
}
