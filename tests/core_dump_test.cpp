// A velmora that crashes while it holds a private key leaves no core dump with
// the key in it. The crash comes at a known moment: the file-call shim aborts
// the program (SIGABRT, whose default action dumps core) when it first reads
// standard input, which `sign KEY -` does after reading the key. A `verify`
// given both texts on its command line, which reads no key file and holds no
// secret, crashes the same way first and must leave a core: the proof that
// this machine writes them where the test looks.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/child_process.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Runs argv in `folder`, standard input from `input`, allowed a core of any
// size and aborting at its first read of standard input; returns the signal
// that ended it, 0 for none.
int RunUntilItReadsInput(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& input) {
  const pid_t child = ::fork();
  if (child == 0) {
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    std::signal(SIGABRT, SIG_DFL);
    if (::chdir(folder.c_str()) != 0 || std::freopen(input.c_str(), "r", stdin) == nullptr ||
        std::freopen("/dev/null", "w", stdout) == nullptr) {
      ::_exit(126);
    }
    ::setenv("LD_PRELOAD", VELMORA_FILE_CALL_SHIM, 1);
    ::setenv("VELMORA_SHIM_ABORT_AT_INPUT", "1", 1);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The core files in `folder` ("core", "core.PID"), each read whole.
std::vector<std::string> Cores(const std::string& folder) {
  std::vector<std::string> cores;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("core", 0) != 0) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    cores.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    fs::remove(entry.path());
  }
  return cores;
}

TEST(CoreDump, HoldsNoPrivateKey) {
#if VELMORA_SANITIZED
  GTEST_SKIP() << "in a sanitizer build: its runtime writes no core dump and refuses the preload";
#endif
  std::ifstream patternFile("/proc/sys/kernel/core_pattern");
  std::string pattern;
  std::getline(patternFile, pattern);
  if (pattern.empty() || pattern[0] == '|' || pattern.find('/') != std::string::npos) {
    GTEST_SKIP() << "this machine sends core dumps elsewhere (core_pattern " << pattern
                 << "), not to a file in the crashing program's folder";
  }
  std::string folder = (fs::temp_directory_path() / "velmora_core_dump.XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const ChildRun setUp =
      RunChild({"/bin/sh", "-c",
                "\"$0\" keygen alice --no-passphrase && printf 'Pay Bob 10 coins.\\n' >message && "
                "\"$0\" sign alice.key message",
                VELMORA_CLI_PATH},
               folder);
  ASSERT_EQ(setUp.exitCode, 0) << setUp.err;
  // Line 2 of a key or signature file: the text.
  const auto text = [&folder](const char* name) {
    std::ifstream file(folder + "/" + name);
    std::string line;
    std::getline(file, line);
    std::getline(file, line);
    return line;
  };
  const std::string keyText = text("alice.key");
  ASSERT_EQ(keyText.size(), 24u);

  const std::string message = folder + "/message";
  ASSERT_EQ(RunUntilItReadsInput(
                {VELMORA_CLI_PATH, "verify", "-P", text("alice.pub"), text("message.sig"), "-"},
                folder, message),
            SIGABRT);
  if (Cores(folder).empty()) {
    fs::remove_all(folder);
    GTEST_SKIP() << "no core dump was written for a process that may dump one (core dumps off, "
                    "or a sanitizer's runtime in the way)";
  }
  ASSERT_EQ(RunUntilItReadsInput({VELMORA_CLI_PATH, "sign", "alice.key", "-"}, folder, message),
            SIGABRT);
  for (const std::string& core : Cores(folder)) {
    EXPECT_EQ(core.find(keyText), std::string::npos) << "the core dump holds the private key";
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora::test
