#include "platform/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace velmora::platform {

namespace {

// Six letters from a counter mixed with the process id and the clock: enough
// that a clash with a stale temporary file is rare, and a clash only costs a retry.
void FillSuffix(char* suffix, std::uint64_t seed) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    suffix[i] = kLetters[(seed >> 33) % 36];
  }
}

}  // namespace

bool CreatePendingFile(const char* finalName, unsigned mode, PendingFile& file,
                       SystemError& error) {
  file = PendingFile{};
  const std::size_t length = std::strlen(finalName);
  constexpr char kPattern[] = ".XXXXXX.tmp";
  if (length + sizeof kPattern > sizeof file.temporaryName) {
    error = ENAMETOOLONG;
    return false;
  }
  std::memcpy(file.temporaryName, finalName, length);
  std::memcpy(file.temporaryName + length, kPattern, sizeof kPattern);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) << 32 ^
                       static_cast<std::uint64_t>(now.tv_nsec) ^
                       static_cast<std::uint64_t>(now.tv_sec);
  for (int attempt = 0; attempt < 100; ++attempt) {
    FillSuffix(file.temporaryName + length + 1, seed + static_cast<std::uint64_t>(attempt));
    // O_EXCL with O_NOFOLLOW: never open something an attacker placed there.
    const int descriptor =
        ::open(file.temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               static_cast<mode_t>(mode));
    if (descriptor >= 0) {
      file.descriptor = descriptor;
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = errno;
  file = PendingFile{};
  return false;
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
