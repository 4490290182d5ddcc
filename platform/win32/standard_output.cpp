#include "platform/standard_output.h"

#include <windows.h>

#include "primitives/string_length.h"

namespace velmora::platform {

namespace {

// The handle is fetched anew for every write, so output follows a handle the
// process changed in between. WriteConsoleA writes nothing to a file or a pipe,
// so it serves only a real console (GetConsoleMode succeeds for nothing else);
// WriteFile writes the same bytes everywhere else. Short writes are retried.
SystemError WriteAll(DWORD which, const char* bytes, std::size_t size) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  DWORD mode;
  const bool console = GetConsoleMode(handle, &mode) != 0;
  while (size > 0) {
    const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    DWORD written = 0;
    const BOOL ok = console ? WriteConsoleA(handle, bytes, chunk, &written, nullptr)
                            : WriteFile(handle, bytes, chunk, &written, nullptr);
    if (!ok) return static_cast<SystemError>(GetLastError());
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes += written;
    size -= written;
  }
  return 0;
}

}  // namespace

SystemError WriteStandardOutput(const char* bytes, std::size_t size) {
  return WriteAll(STD_OUTPUT_HANDLE, bytes, size);
}

void WriteStandardError(const char* text) {
  WriteAll(STD_ERROR_HANDLE, text, StringLength(text));
  WriteAll(STD_ERROR_HANDLE, "\r\n", 2);
}

}  // namespace velmora::platform
