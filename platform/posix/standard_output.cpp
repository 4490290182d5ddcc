/*
 * Writes to standard output or standard error without looping over partial writes, which the
 * caller must do with `written`.
 */
#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/system_calls.h"

namespace velmora::platform {

void ReportBrokenPipes() {
  // Ignoring SIGPIPE turns a write to a closed pipe into an EPIPE error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
}

const char kLineEnd[] = "\n";

// Interrupted writes are retried.
SystemError WriteSomeToStandardStream(StandardStream stream, const char* bytes, std::size_t size,
                                      std::size_t& written) {
  const int descriptor = stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO;
  for (;;) {
    const ssize_t result = ::write(descriptor, bytes, size);
    if (result >= 0) {
      written = static_cast<std::size_t>(result);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

}  // namespace velmora::platform
