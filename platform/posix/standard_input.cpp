#include "platform/standard_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velmora::platform {

namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;

// More than `limit` bytes left to read from a regular file at standard input.
bool RegularFileLongerThan(std::uint64_t limit) {
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const off_t offset = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  if (offset < 0 || offset > info.st_size) return false;
  return static_cast<std::uint64_t>(info.st_size - offset) > limit;
}

}  // namespace

FileOpen ReadStandardInput(std::uint64_t sizeLimit, InputBlock& block, SystemError& error) {
  block = InputBlock{};
  if (RegularFileLongerThan(sizeLimit)) return FileOpen::tooLarge;
  // The block grows to at most one byte over the limit: that byte says "too large".
  const std::uint64_t most = sizeLimit + 1;
  std::size_t capacity = 0;
  for (;;) {
    if (block.size == capacity) {
      if (capacity >= most) {
        ReleaseStandardInput(block);
        return FileOpen::tooLarge;
      }
      const std::uint64_t wanted = capacity == 0 ? kFirstChunk : 2 * std::uint64_t{capacity};
      const auto grown = static_cast<std::size_t>(wanted < most ? wanted : most);
      void* larger = std::realloc(block.bytes, grown);
      if (larger == nullptr) {
        error = ENOMEM;
        ReleaseStandardInput(block);
        return FileOpen::failed;
      }
      block.bytes = static_cast<char*>(larger);
      capacity = grown;
    }
    const ssize_t got = ::read(STDIN_FILENO, block.bytes + block.size, capacity - block.size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ReleaseStandardInput(block);
      return FileOpen::failed;
    }
    if (got == 0) return FileOpen::opened;
    block.size += static_cast<std::size_t>(got);
  }
}

void ReleaseStandardInput(InputBlock& block) {
  std::free(block.bytes);
  block = InputBlock{};
}

}  // namespace velmora::platform
