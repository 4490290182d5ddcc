/*
 * Maps a regular file read-only into memory and registers the view with a bus-error guard, so a
 * file that shrinks under the view shows up through MappedFileChanged instead of ending the
 * process; UnmapFile undoes every step and is the cleanup path of each failure.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/regular_file.h"
#include "platform/posix/view_guard.h"

namespace velmora::platform {

FileOpen MapFile(const char* name, std::uint64_t sizeLimit, MappedFile& file, SystemError& error) {
  file = MappedFile{};
  int descriptor = -1;
  std::uint64_t size = 0;
  const FileOpen opened = OpenRegularFile(name, sizeLimit, descriptor, size, nullptr, error);
  if (opened != FileOpen::opened) return opened;
  // A 32-bit process cannot map more than its address space holds.
  if (size > SIZE_MAX) {
    ::close(descriptor);
    error = ENOMEM;
    return FileOpen::failed;
  }
  file.descriptor = descriptor;
  file.size = static_cast<std::size_t>(size);
  // mmap refuses a zero length, so an empty file stays open with no view.
  if (file.size == 0) return FileOpen::opened;
  void* view = ::mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (view == MAP_FAILED) {
    // errno is saved before UnmapFile, whose close could change it.
    error = errno;
    UnmapFile(file);
    return FileOpen::failed;
  }
  file.text = static_cast<const char*>(view);
  file.guard = GuardView(view, file.size, error);
  // GuardView has set `error` here, EMFILE when all its guards are taken.
  if (file.guard < 0) {
    UnmapFile(file);
    return FileOpen::failed;
  }
  return FileOpen::opened;
}

bool MappedFileChanged(const MappedFile& file) {
  return ViewChanged(file.guard);
}

void UnmapFile(MappedFile& file) {
  ReleaseViewGuard(file.guard);
  if (file.text != nullptr) ::munmap(const_cast<char*>(file.text), file.size);
  if (file.descriptor >= 0) ::close(file.descriptor);
  file = MappedFile{};
}

}  // namespace velmora::platform
