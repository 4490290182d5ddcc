#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora::platform {

FileOpen OpenRegularFile(const char* name, std::uint64_t sizeLimit, int& descriptor,
                         std::uint64_t& size, bool* othersHaveAccess, SystemError& error) {
  descriptor = -1;
  size = 0;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer,
  // forever if none comes. Reads from a regular file ignore the flag.
  const int opened = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) {
    error = errno;
    return FileOpen::failed;
  }
  struct stat info {};
  if (::fstat(opened, &info) != 0) {
    error = errno;
    ::close(opened);
    return FileOpen::failed;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(opened);
    return FileOpen::notRegularFile;
  }
  if (static_cast<std::uint64_t>(info.st_size) > sizeLimit) {
    ::close(opened);
    return FileOpen::tooLarge;
  }
  descriptor = opened;
  size = static_cast<std::uint64_t>(info.st_size);
  if (othersHaveAccess != nullptr) *othersHaveAccess = (info.st_mode & (S_IRWXG | S_IRWXO)) != 0;
  return FileOpen::opened;
}

}  // namespace velmora::platform
