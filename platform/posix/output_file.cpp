#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace velmora::platform {

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Which of standard output (1) and standard error (2) `target` is; 0 for neither.
int StandardStreamOf(const struct stat& target) {
  for (int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(descriptor, &stream) == 0 && SameFile(stream, target)) return descriptor;
  }
  return 0;
}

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

OutputKind KindOfOutput(const char* name) {
  struct stat link {
  }, target{};
  if (::lstat(name, &link) != 0) return OutputKind::absent;
  if (::stat(name, &target) != 0) return OutputKind::replaceable;  // a dangling link
  // /dev/stdout, /proc/self/fd/1: a name for what the process writes to already.
  if (StandardStreamOf(target) != 0) return OutputKind::stream;
  if (S_ISREG(target.st_mode)) return OutputKind::replaceable;
  if (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode)) return OutputKind::stream;
  return OutputKind::other;
}

bool NamesOneFile(const char* first, const char* second) {
  struct stat a {
  }, b{};
  return ::stat(first, &a) == 0 && ::stat(second, &b) == 0 && SameFile(a, b);
}

SystemError WriteToStream(const char* name, const char* bytes, std::size_t size) {
  struct stat target {};
  if (::stat(name, &target) != 0) return errno;
  if (const int stream = StandardStreamOf(target); stream != 0) {
    return WriteAll(stream, bytes, size);
  }
  // No O_CREAT: should the name have become something else meanwhile, nothing
  // new is made; no O_TRUNC: a device or a FIFO has nothing to cut.
  const int descriptor = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return errno;
  struct stat opened {};
  SystemError error = 0;
  if (::fstat(descriptor, &opened) != 0) {
    error = errno;
  } else if (!S_ISCHR(opened.st_mode) && !S_ISFIFO(opened.st_mode)) {
    error = EEXIST;
  } else {
    error = WriteAll(descriptor, bytes, size);
  }
  if (::close(descriptor) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace velmora::platform
