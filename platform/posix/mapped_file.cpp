#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/regular_file.h"

namespace velmora::platform {

FileOpen MapFile(const char* name, std::uint64_t sizeLimit, MappedFile& file, SystemError& error) {
  file = MappedFile{};
  int descriptor = -1;
  std::uint64_t size = 0;
  const FileOpen opened = OpenRegularFile(name, sizeLimit, descriptor, size, nullptr, error);
  if (opened != FileOpen::opened) return opened;
  file.descriptor = descriptor;
  file.size = static_cast<std::size_t>(size);
  if (file.size == 0) return FileOpen::opened;
  void* view = ::mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (view == MAP_FAILED) {
    error = errno;
    ::close(descriptor);
    file = MappedFile{};
    return FileOpen::failed;
  }
  file.text = static_cast<const char*>(view);
  return FileOpen::opened;
}

void UnmapFile(MappedFile& file) {
  if (file.text != nullptr) ::munmap(const_cast<char*>(file.text), file.size);
  if (file.descriptor >= 0) ::close(file.descriptor);
  file = MappedFile{};
}

}  // namespace velmora::platform
