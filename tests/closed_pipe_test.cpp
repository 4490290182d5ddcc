// The programs writing to a pipe whose reader is gone, a real closed pipe and
// not a test that merely ignores SIGPIPE: each reports the failed write in one
// line and exits with its documented failure status, rather than dying of the
// signal with no word. The child starts with SIGPIPE's default action, as a
// shell gives it, whatever this test's own is.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/child_process.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

struct Ending {
  int exitCode = -1;  // -1: it did not exit
  int signal = 0;     // the signal that ended it
  std::string err;
};

// Runs argv in `folder` with standard output the writing end of a pipe whose
// reading end is already closed.
Ending RunIntoClosedPipe(const std::vector<std::string>& argv, const std::string& folder) {
  int output[2], error[2];
  if (::pipe(output) != 0 || ::pipe(error) != 0) return {};
  ::close(output[0]);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    ::close(error[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(error[1], STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& a : argv) arguments.push_back(const_cast<char*>(a.c_str()));
    arguments.push_back(nullptr);
    ::execv(arguments[0], arguments.data());
    ::_exit(127);
  }
  ::close(output[1]);
  ::close(error[1]);
  Ending ending;
  char buffer[256];
  for (ssize_t got; (got = ::read(error[0], buffer, sizeof buffer)) > 0;)
    ending.err.append(buffer, got);
  ::close(error[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  return ending;
}

TEST(ClosedPipe, EachProgramSaysSoAndExitsWithItsStatus) {
  std::string folder = (fs::temp_directory_path() / "velmora_closed_pipe.XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string velmora = VELMORA_CLI_PATH;
  const ChildRun setUp = RunChild(
      {"/bin/sh", "-c",
       "\"$0\" keygen alice && printf 'Pay Bob 10 coins.\\n' >message && "
       "\"$0\" sign alice.key message && cp \"$1\"/SHA1LongMsg.txt \"$1\"/SHA1ShortMsg.txt .",
       velmora, VELMORA_TESTDATA_DIR "/nist"},
      folder);
  ASSERT_EQ(setUp.exitCode, 0) << setUp.err;

  const std::string brokenPipe = ": cannot write to standard output: Broken pipe\n";
  const struct {
    std::vector<std::string> argv;
    int exitCode;
    std::string err;
  } cases[] = {
      {{velmora, "curve"}, 2, "velmora" + brokenPipe},
      {{velmora, "--help"}, 2, "velmora" + brokenPipe},
      {{velmora, "sign", "alice.key", "message", "-o", "-"}, 2, "velmora" + brokenPipe},
      {{velmora, "verify", "alice.pub", "message"}, 2, "velmora" + brokenPipe},
      {{RC4VECTORS_PATH}, 1, "rc4vectors" + brokenPipe},
      {{SHA1CHECK_LONG}, 2, "sha1check_long" + brokenPipe},
      {{SHA1CHECK_SHORT}, 2, "sha1check_short" + brokenPipe},
  };
  for (const auto& c : cases) {
    const std::string command = c.argv[0].substr(c.argv[0].rfind('/') + 1) +
                                (c.argv.size() > 1 ? " " + c.argv[1] : std::string());
    const Ending ending = RunIntoClosedPipe(c.argv, folder);
    EXPECT_EQ(ending.signal, 0) << command << " died of signal " << ending.signal;
    EXPECT_EQ(ending.exitCode, c.exitCode) << command;
    EXPECT_EQ(ending.err, c.err) << command;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora::test
