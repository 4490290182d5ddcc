/*
 * Takes in standard input: StandardInputLongerThan checks what a regular file still holds,
 * ReadSomeStandardInput pulls chunks, and a spool file collects them for mapping, created by
 * CreateSpoolFile, filled by AppendToSpoolFile and mapped by MapSpoolFile with the total written.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/system_calls.h"

namespace velmora::platform {

bool StandardInputLongerThan(std::uint64_t limit) {
  struct stat info {};
  // A pipe or terminal cannot be measured in advance and counts as not longer.
  if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const off_t offset = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  // Only the bytes after the current offset remain: size 1000 at offset 200 against limit 700
  // gives 800 > 700, true.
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

bool CreateSpoolFile(MappedFile& file, SystemError& error) {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || folder[0] == '\0') folder = "/tmp";
  // O_TMPFILE takes the folder and makes a file with no name, gone when closed.
  int descriptor = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // No unnamed files there: a named one, unlinked at once.
    std::string name = std::string(folder) + "/velmora-input.XXXXXX";
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinked right away, so this file too vanishes when its descriptor closes.
    if (descriptor >= 0) ::unlink(name.c_str());
  }
  if (descriptor < 0) {
    error = errno;
    return false;
  }
  file.descriptor = descriptor;
  return true;
}

bool AppendToSpoolFile(MappedFile& file, const char* bytes, std::size_t size, SystemError& error) {
  while (size > 0) {
    const ssize_t written = ::write(file.descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool MapSpoolFile(MappedFile& file, std::uint64_t size, SystemError& error) {
  if (size > SIZE_MAX) {
    error = ENOMEM;
    return false;
  }
  file.size = static_cast<std::size_t>(size);
  // An empty spool is not mapped, as mmap refuses a zero length; `text` stays as it was.
  if (size == 0) return true;
  void* view = ::mmap(nullptr, file.size, PROT_READ, MAP_SHARED, file.descriptor, 0);
  if (view == MAP_FAILED) {
    error = errno;
    file.size = 0;
    return false;
  }
  file.text = static_cast<const char*>(view);
  return true;
}

}  // namespace velmora::platform
