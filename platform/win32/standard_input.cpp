/*
 * Reads standard input on Windows and spools it into a temporary file that is then mapped for
 * reading. StandardInputLongerThan and ReadSomeStandardInput work on the process's standard input
 * handle. CreateSpoolFile, AppendToSpoolFile and MapSpoolFile share one MappedFile: the first sets
 * its file handle and the others use it, so they must run in that order.
 */
#include <windows.h>

#include <cstdint>

#include "platform/system_calls.h"

namespace velmora::platform {

bool StandardInputLongerThan(std::uint64_t limit) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  LARGE_INTEGER size;
  LARGE_INTEGER offset;
  const LARGE_INTEGER zero{};
  // Only a disk file has a knowable remaining length; a pipe, a console, a missing handle or a
  // failed query answers false.
  if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_DISK ||
      !GetFileSizeEx(input, &size) || !SetFilePointerEx(input, zero, &offset, FILE_CURRENT) ||
      offset.QuadPart > size.QuadPart) {
    return false;
  }
  // The remaining bytes are the size less the current position: size 100, position 40 and limit 50
  // give 60 > 50, so true.
  return static_cast<std::uint64_t>(size.QuadPart - offset.QuadPart) > limit;
}

InputRead ReadSomeStandardInput(char* to, std::size_t room, std::size_t& got, SystemError& error) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    error = ERROR_INVALID_HANDLE;
    return InputRead::failed;
  }
  DWORD read = 0;
  if (!ReadFile(input, to, room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room), &read,
                nullptr)) {
    const DWORD reason = GetLastError();
    // The writer of a pipe closed its end: that is the end of the input.
    if (reason == ERROR_BROKEN_PIPE) return InputRead::end;
    error = static_cast<SystemError>(reason);
    return InputRead::failed;
  }
  // A successful read of zero bytes is the end of input; got is set only when bytes arrived.
  if (read == 0) return InputRead::end;
  got = read;
  return InputRead::bytes;
}

// Deleted by the system once the last handle to it closes, and marked
// temporary, so its pages need not reach the disk at all.
bool CreateSpoolFile(MappedFile& file, SystemError& error) {
  char folder[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // GetTempPathA returns the needed length when the buffer is too small, hence the upper check;
  // GetTempFileNameA with 0 creates an empty file under a new name.
  if (length == 0 || length > sizeof folder || GetTempFileNameA(folder, "vel", 0, name) == 0) {
    error = static_cast<SystemError>(GetLastError());
    return false;
  }
  const HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<SystemError>(GetLastError());
    // Removes the empty file GetTempFileNameA made, since the delete-on-close handle never opened.
    DeleteFileA(name);
    return false;
  }
  file.file = handle;
  return true;
}

bool AppendToSpoolFile(MappedFile& file, const char* bytes, std::size_t size, SystemError& error) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(file.file), bytes, chunk, &written, nullptr) ||
        written == 0) {
      error = static_cast<SystemError>(GetLastError());
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool MapSpoolFile(MappedFile& file, std::uint64_t size, SystemError& error) {
  if (size > SIZE_MAX) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  // An empty file cannot be mapped with a zero size, so nothing is mapped and text and size are
  // left as they were.
  if (size == 0) return true;
  const HANDLE mapping =
      CreateFileMappingA(static_cast<HANDLE>(file.file), nullptr, PAGE_READONLY, 0, 0, nullptr);
  const void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (view == nullptr) {
    error = static_cast<SystemError>(GetLastError());
    if (mapping != nullptr) CloseHandle(mapping);
    return false;
  }
  file.mapping = mapping;
  file.text = static_cast<const char*>(view);
  file.size = static_cast<std::size_t>(size);
  return true;
}

}  // namespace velmora::platform
