#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_calls.h"

namespace velmora::platform {

bool StandardInputLongerThan(std::uint64_t limit) {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const off_t offset = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  if (offset < 0 || offset > info.st_size) return false;
  return static_cast<std::uint64_t>(info.st_size - offset) > limit;
}

InputRead ReadSomeStandardInput(char* to, std::size_t room, std::size_t& got, SystemError& error) {
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, to, room);
    if (read > 0) {
      got = static_cast<std::size_t>(read);
      return InputRead::bytes;
    }
    if (read == 0) return InputRead::end;
    if (errno != EINTR) break;
  }
  error = errno;
  return InputRead::failed;
}

}  // namespace velmora::platform
