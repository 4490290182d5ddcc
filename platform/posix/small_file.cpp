/*
 * Reads a whole small regular file into a caller's buffer in one call, and also reports whether
 * group or others have permission bits on it.
 */
#include "platform/small_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/regular_file.h"

namespace velmora::platform {

FileOpen ReadSmallFile(const char* name, char* buffer, std::size_t capacity, std::size_t& size,
                       bool& othersHaveAccess, SystemError& error) {
  size = 0;
  othersHaveAccess = false;
  int descriptor = -1;
  std::uint64_t fileSize = 0;
  // `capacity` is the size limit, so a larger file gives tooLarge before any read.
  const FileOpen opened =
      OpenRegularFile(name, capacity, descriptor, fileSize, &othersHaveAccess, error);
  if (opened != FileOpen::opened) return opened;
  // A file that grows meanwhile is read only up to `capacity`.
  while (size < capacity) {
    const ssize_t got = ::read(descriptor, buffer + size, capacity - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(descriptor);
      size = 0;
      return FileOpen::failed;
    }
    // For example, a 100-byte file in a 4096-byte buffer: one read returns 100, then 0 ends the
    // loop.
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  return FileOpen::opened;
}

}  // namespace velmora::platform
