#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::platform {

bool MapFile(const char* name, MappedFile& file) {
  file = MappedFile{};
  const int descriptor = ::open(name, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return false;
  }
  file.descriptor = descriptor;
  file.size = static_cast<std::size_t>(info.st_size);
  if (file.size == 0) return true;
  void* view = ::mmap(nullptr, file.size, PROT_READ, MAP_PRIVATE, descriptor, 0);
  if (view == MAP_FAILED) {
    ::close(descriptor);
    file = MappedFile{};
    return false;
  }
  file.text = static_cast<const char*>(view);
  return true;
}

void UnmapFile(MappedFile& file) {
  if (file.text != nullptr) ::munmap(const_cast<char*>(file.text), file.size);
  if (file.descriptor >= 0) ::close(file.descriptor);
  file = MappedFile{};
}

}  // namespace velmora::platform
