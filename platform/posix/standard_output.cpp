#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

#include "primitives/string_length.h"

namespace velmora::platform {

namespace {

SystemError WriteAll(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

SystemError WriteStandardOutput(const char* bytes, std::size_t size) {
  return WriteAll(STDOUT_FILENO, bytes, size);
}

void WriteStandardError(const char* text) {
  WriteAll(STDERR_FILENO, text, StringLength(text));
  WriteAll(STDERR_FILENO, "\n", 1);
}

}  // namespace velmora::platform
