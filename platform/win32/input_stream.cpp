/*
 * Backs InputStream on Windows: OpenInputFile stores the handle of an opened regular file,
 * ReadSomeInputFile reads from it, and CloseInputStream closes it and resets the stream.
 */
#include "platform/input_stream.h"

#include <windows.h>

#include <cstdint>

#include "platform/system_calls.h"
#include "platform/win32/regular_file.h"

namespace velmora::platform {

FileOpen OpenInputFile(const char* name, InputStream& stream, SystemError& error) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::uint64_t size = 0;
  // UINT64_MAX sets no size limit; the size reported is not used.
  const FileOpen opened = OpenRegularFile(name, UINT64_MAX, handle, size, error);
  if (opened == FileOpen::opened) stream.file = handle;
  return opened;
}

InputRead ReadSomeInputFile(InputStream& stream, char* to, std::size_t room, std::size_t& got,
                            SystemError& error) {
  DWORD read = 0;
  // ReadFile takes a DWORD count, so room is capped at 0x40000000 bytes and the caller gets a
  // short read.
  if (!ReadFile(static_cast<HANDLE>(stream.file), to,
                room > 0x40000000 ? 0x40000000 : static_cast<DWORD>(room), &read, nullptr)) {
    error = static_cast<SystemError>(GetLastError());
    return InputRead::failed;
  }
  // Success with zero bytes read marks the end of the file.
  if (read == 0) return InputRead::end;
  got = read;
  return InputRead::bytes;
}

void CloseInputStream(InputStream& stream) {
  if (stream.file != nullptr) CloseHandle(static_cast<HANDLE>(stream.file));
  stream = InputStream{};
}

}  // namespace velmora::platform
