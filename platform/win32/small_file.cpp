#include "platform/small_file.h"

#include <windows.h>

#include <cstdint>

#include "platform/win32/regular_file.h"

namespace velmora::platform {

// Windows files carry no permission bits for group and others; who may read a
// file is its access list's business, which this does not judge.
FileOpen ReadSmallFile(const char* name, char* buffer, std::size_t capacity, std::size_t& size,
                       bool& othersHaveAccess, SystemError& error) {
  size = 0;
  othersHaveAccess = false;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::uint64_t fileSize = 0;
  const FileOpen opened = OpenRegularFile(name, capacity, handle, fileSize, error);
  if (opened != FileOpen::opened) return opened;
  // A file that grows meanwhile is read only up to `capacity`.
  while (size < capacity) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer + size, static_cast<DWORD>(capacity - size), &got, nullptr)) {
      error = static_cast<SystemError>(GetLastError());
      CloseHandle(handle);
      size = 0;
      return FileOpen::failed;
    }
    if (got == 0) break;
    size += got;
  }
  CloseHandle(handle);
  return FileOpen::opened;
}

}  // namespace velmora::platform
