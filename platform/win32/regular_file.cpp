/*
 * Opens a name for shared reading and keeps the handle only for a disk file within the size limit.
 * Every other outcome closes the handle, and only the open and size-query failures set error.
 */
#include "platform/win32/regular_file.h"

namespace velmora::platform {

FileOpen OpenRegularFile(const char* name, std::uint64_t sizeLimit, HANDLE& handle,
                         std::uint64_t& size, SystemError& error) {
  handle = INVALID_HANDLE_VALUE;
  size = 0;
  const HANDLE opened = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) {
    error = static_cast<SystemError>(GetLastError());
    return FileOpen::failed;
  }
  // Consoles, pipes and character devices report other types and give notRegularFile without an
  // error code.
  if (GetFileType(opened) != FILE_TYPE_DISK) {
    CloseHandle(opened);
    return FileOpen::notRegularFile;
  }
  LARGE_INTEGER fileSize;
  if (!GetFileSizeEx(opened, &fileSize)) {
    error = static_cast<SystemError>(GetLastError());
    CloseHandle(opened);
    return FileOpen::failed;
  }
  if (static_cast<std::uint64_t>(fileSize.QuadPart) > sizeLimit) {
    CloseHandle(opened);
    return FileOpen::tooLarge;
  }
  handle = opened;
  size = static_cast<std::uint64_t>(fileSize.QuadPart);
  return FileOpen::opened;
}

}  // namespace velmora::platform
