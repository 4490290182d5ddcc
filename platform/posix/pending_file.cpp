#include "platform/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/system_calls.h"

namespace velmora::platform {

std::uint64_t TemporaryNameSeed() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(now.tv_nsec) ^
         static_cast<std::uint64_t>(now.tv_sec);
}

ExclusiveCreate CreateFileExclusively(const char* name, unsigned mode, PendingFile& file,
                                      SystemError& error) {
  // O_EXCL with O_NOFOLLOW: never open something an attacker placed there.
  const int descriptor =
      ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (descriptor >= 0) {
    file.descriptor = descriptor;
    return ExclusiveCreate::created;
  }
  error = errno;
  return error == EEXIST ? ExclusiveCreate::exists : ExclusiveCreate::failed;
}

bool CompletePendingFile(PendingFile& file, const char* bytes, std::size_t size,
                         SystemError& error) {
  bool ok = true;
  while (ok && size > 0) {
    const ssize_t written = ::write(file.descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ok = false;
      break;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  // Some file systems report a full disk only when the data is flushed.
  if (ok && ::fsync(file.descriptor) != 0) {
    error = errno;
    ok = false;
  }
  if (::close(file.descriptor) != 0 && ok) {
    error = errno;
    ok = false;
  }
  file.descriptor = -1;
  return ok;
}

FilePublish PublishPendingFile(PendingFile& file, const char* finalName, bool replace,
                               SystemError& error) {
  // link() fails when the name exists, with no moment where it is taken twice;
  // rename() replaces the name itself, whatever it is.
  const int result =
      replace ? std::rename(file.temporaryName, finalName) : ::link(file.temporaryName, finalName);
  if (result != 0) {
    error = errno;
    return error == EEXIST ? FilePublish::exists : FilePublish::failed;
  }
  if (!replace) ::unlink(file.temporaryName);
  file = PendingFile{};
  return FilePublish::published;
}

void DiscardPendingFile(PendingFile& file) {
  if (file.descriptor >= 0) ::close(file.descriptor);
  if (file.temporaryName[0] != '\0') ::unlink(file.temporaryName);
  file = PendingFile{};
}

bool NameExists(const char* name) {
  struct stat info {};
  return ::lstat(name, &info) == 0;
}

void RemoveName(const char* name) {
  ::unlink(name);
}

}  // namespace velmora::platform
