#include "platform/owned_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::platform {

FileWrite WriteOwnedFile(const char* name, const char* bytes, std::size_t size, unsigned mode,
                         bool replace) {
  // O_EXCL makes "does it exist" and "create it" one step; the mode is given at
  // creation, so a private key is never readable by others, not even briefly.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL);
  const int descriptor = ::open(name, flags, static_cast<mode_t>(mode));
  if (descriptor < 0) return errno == EEXIST ? FileWrite::exists : FileWrite::failed;
  bool ok = !replace || ::fchmod(descriptor, static_cast<mode_t>(mode)) == 0;
  while (ok && size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  if (::close(descriptor) != 0) ok = false;
  return ok ? FileWrite::written : FileWrite::failed;
}

}  // namespace velmora::platform
