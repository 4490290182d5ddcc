#include "platform/standard_input.h"

#include <windows.h>

#include <cstdlib>

namespace velmora::platform {

namespace {

constexpr std::size_t kFirstChunk = 64 * 1024;

// More than `limit` bytes left to read from a file on disk at standard input.
bool DiskFileLongerThan(HANDLE input, std::uint64_t limit) {
  LARGE_INTEGER size;
  LARGE_INTEGER offset;
  const LARGE_INTEGER zero{};
  if (GetFileType(input) != FILE_TYPE_DISK || !GetFileSizeEx(input, &size) ||
      !SetFilePointerEx(input, zero, &offset, FILE_CURRENT) || offset.QuadPart > size.QuadPart) {
    return false;
  }
  return static_cast<std::uint64_t>(size.QuadPart - offset.QuadPart) > limit;
}

}  // namespace

FileOpen ReadStandardInput(std::uint64_t sizeLimit, InputBlock& block, SystemError& error) {
  block = InputBlock{};
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    error = ERROR_INVALID_HANDLE;
    return FileOpen::failed;
  }
  if (DiskFileLongerThan(input, sizeLimit)) return FileOpen::tooLarge;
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
      const std::uint64_t grown64 = wanted < most ? wanted : most;
      if (grown64 > SIZE_MAX) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        ReleaseStandardInput(block);
        return FileOpen::failed;
      }
      const auto grown = static_cast<std::size_t>(grown64);
      void* larger = std::realloc(block.bytes, grown);
      if (larger == nullptr) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        ReleaseStandardInput(block);
        return FileOpen::failed;
      }
      block.bytes = static_cast<char*>(larger);
      capacity = grown;
    }
    const std::size_t room = capacity - block.size;
    DWORD got = 0;
    if (!ReadFile(input, block.bytes + block.size, room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room), &got, nullptr)) {
      const DWORD reason = GetLastError();
      // The writer of a pipe closed its end: that is the end of the input.
      if (reason == ERROR_BROKEN_PIPE) return FileOpen::opened;
      error = static_cast<SystemError>(reason);
      ReleaseStandardInput(block);
      return FileOpen::failed;
    }
    if (got == 0) return FileOpen::opened;
    block.size += got;
  }
}

void ReleaseStandardInput(InputBlock& block) {
  std::free(block.bytes);
  block = InputBlock{};
}

}  // namespace velmora::platform
