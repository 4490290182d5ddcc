#include "platform/pending_file.h"

#include <windows.h>

#include <cstdint>

#include "platform/system_calls.h"

namespace velmora::platform {

namespace {

HANDLE AsHandle(void* handle) {
  return static_cast<HANDLE>(handle);
}

}  // namespace

std::uint64_t TemporaryNameSeed() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(GetCurrentProcessId()) << 32 ^
         static_cast<std::uint64_t>(now.QuadPart);
}

// Windows files carry no permission bits: `mode` has no effect here, and a new
// file gets the folder's inherited access rights. CREATE_NEW makes "does it
// exist" and "create it" one step, as O_EXCL does.
ExclusiveCreate CreateFileExclusively(const char* name, unsigned, PendingFile& file,
                                      SystemError& error) {
  const HANDLE handle =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    file.handle = handle;
    return ExclusiveCreate::created;
  }
  error = static_cast<SystemError>(GetLastError());
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? ExclusiveCreate::exists
                                                                     : ExclusiveCreate::failed;
}

bool CompletePendingFile(PendingFile& file, const char* bytes, std::size_t size,
                         SystemError& error) {
  const HANDLE handle = AsHandle(file.handle);
  bool ok = true;
  while (ok && size > 0) {
    const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, bytes, chunk, &written, nullptr) || written == 0) {
      error = static_cast<SystemError>(GetLastError());
      ok = false;
      break;
    }
    bytes += written;
    size -= written;
  }
  if (ok && !FlushFileBuffers(handle)) {
    error = static_cast<SystemError>(GetLastError());
    ok = false;
  }
  if (!CloseHandle(handle) && ok) {
    error = static_cast<SystemError>(GetLastError());
    ok = false;
  }
  file.handle = nullptr;
  return ok;
}

// MoveFileExA without MOVEFILE_REPLACE_EXISTING fails when the name exists;
// with it, the name is replaced, not the file it named written through.
FilePublish PublishPendingFile(PendingFile& file, const char* finalName, bool replace,
                               SystemError& error) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExA(file.temporaryName, finalName, flags)) {
    error = static_cast<SystemError>(GetLastError());
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? FilePublish::exists
                                                                       : FilePublish::failed;
  }
  file = PendingFile{};
  return FilePublish::published;
}

void DiscardPendingFile(PendingFile& file) {
  if (file.handle != nullptr) CloseHandle(AsHandle(file.handle));
  if (file.temporaryName[0] != '\0') DeleteFileA(file.temporaryName);
  file = PendingFile{};
}

bool NameExists(const char* name) {
  return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

void RemoveName(const char* name) {
  DeleteFileA(name);
}

}  // namespace velmora::platform
