#include "platform/mapped_file.h"

#include <windows.h>

#include <cstdint>

#include "platform/win32/regular_file.h"

namespace velmora::platform {

namespace {

HANDLE AsHandle(void* handle) {
  return static_cast<HANDLE>(handle);
}

}  // namespace

// A file too large for this process's address space fails. Windows cannot map an
// empty file, so one holds the file and no mapping.
FileOpen MapFile(const char* name, std::uint64_t sizeLimit, MappedFile& file, SystemError& error) {
  file = MappedFile{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::uint64_t size = 0;
  const FileOpen opened = OpenRegularFile(name, sizeLimit, handle, size, error);
  if (opened != FileOpen::opened) return opened;
  if (size > SIZE_MAX) {
    CloseHandle(handle);
    error = ERROR_NOT_ENOUGH_MEMORY;
    return FileOpen::failed;
  }
  file.file = handle;
  file.size = static_cast<std::size_t>(size);
  if (file.size == 0) return FileOpen::opened;
  const HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr);
  const void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (view == nullptr) {
    error = static_cast<SystemError>(GetLastError());
    if (mapping != nullptr) CloseHandle(mapping);
    CloseHandle(handle);
    file = MappedFile{};
    return FileOpen::failed;
  }
  file.mapping = mapping;
  file.text = static_cast<const char*>(view);
  return FileOpen::opened;
}

// Windows refuses to shorten a file while a view of it is mapped.
bool MappedFileChanged(const MappedFile&) {
  return false;
}

// The view, then the mapping, then the file.
void UnmapFile(MappedFile& file) {
  if (file.text != nullptr) UnmapViewOfFile(file.text);
  if (file.mapping != nullptr) CloseHandle(AsHandle(file.mapping));
  if (file.file != nullptr) CloseHandle(AsHandle(file.file));
  file = MappedFile{};
}

}  // namespace velmora::platform
