#include <windows.h>

#include "platform/system_calls.h"

namespace velmora::platform {

bool StandardInputLongerThan(std::uint64_t limit) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  LARGE_INTEGER size;
  LARGE_INTEGER offset;
  const LARGE_INTEGER zero{};
  if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_DISK ||
      !GetFileSizeEx(input, &size) || !SetFilePointerEx(input, zero, &offset, FILE_CURRENT) ||
      offset.QuadPart > size.QuadPart) {
    return false;
  }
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
  if (read == 0) return InputRead::end;
  got = read;
  return InputRead::bytes;
}

}  // namespace velmora::platform
