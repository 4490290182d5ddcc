/*
 * Reads a named regular file as a stream through a plain descriptor: OpenInputFile opens it,
 * ReadSomeInputFile pulls chunks until it reports end, and CloseInputStream releases it.
 */
#include "platform/input_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/regular_file.h"
#include "platform/system_calls.h"

namespace velmora::platform {

FileOpen OpenInputFile(const char* name, InputStream& stream, SystemError& error) {
  std::uint64_t size = 0;
  // UINT64_MAX lifts the size limit, so tooLarge never comes back; the size found is not kept.
  return OpenRegularFile(name, UINT64_MAX, stream.descriptor, size, nullptr, error);
}

InputRead ReadSomeInputFile(InputStream& stream, char* to, std::size_t room, std::size_t& got,
                            SystemError& error) {
  for (;;) {
    const ssize_t read = ::read(stream.descriptor, to, room);
    if (read > 0) {
      got = static_cast<std::size_t>(read);
      return InputRead::bytes;
    }
    if (read == 0) return InputRead::end;
    // Only EINTR retries the read; `got` is written only when bytes arrive.
    if (errno != EINTR) break;
  }
  error = errno;
  return InputRead::failed;
}

void CloseInputStream(InputStream& stream) {
  if (stream.descriptor >= 0) ::close(stream.descriptor);
  stream = InputStream{};
}

}  // namespace velmora::platform
