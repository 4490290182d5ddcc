#include "platform/mapped_file.h"

#include <windows.h>

#include <cstdint>

namespace velmora::platform {

namespace {

HANDLE AsHandle(void* handle) {
  return static_cast<HANDLE>(handle);
}

}  // namespace

// Only regular files on disk are read (GetFileType also tells a console, a pipe or
// a device by its name); a file too large for this process's address space fails.
// Windows cannot map an empty file, so one holds the file and no mapping.
bool MapFile(const char* name, MappedFile& file) {
  file = MappedFile{};
  const HANDLE handle = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) ||
      static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX) {
    CloseHandle(handle);
    return false;
  }
  file.file = handle;
  file.size = static_cast<std::size_t>(size.QuadPart);
  if (file.size == 0) return true;
  const HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (view == nullptr) {
    if (mapping != nullptr) CloseHandle(mapping);
    CloseHandle(handle);
    file = MappedFile{};
    return false;
  }
  file.mapping = mapping;
  file.text = static_cast<const char*>(view);
  return true;
}

// The view, then the mapping, then the file.
void UnmapFile(MappedFile& file) {
  if (file.text != nullptr) UnmapViewOfFile(file.text);
  if (file.mapping != nullptr) CloseHandle(AsHandle(file.mapping));
  if (file.file != nullptr) CloseHandle(AsHandle(file.file));
  file = MappedFile{};
}

}  // namespace velmora::platform
