#include "platform/console.h"

#include <windows.h>

#include <cstdarg>
#include <cstring>

namespace velmora::platform {

// The call fails when standard output is not a console; that is fine.
void ReserveConsoleRows(unsigned columns, unsigned rows) {
  const COORD size = {static_cast<SHORT>(columns), static_cast<SHORT>(rows)};
  SetConsoleScreenBufferSize(GetStdHandle(STD_OUTPUT_HANDLE), size);
}

// wvsprintfA writes at most 1024 characters and a NUL and takes no size, so it
// formats into a buffer of that size, which is then copied as far as it fits.
std::size_t FormatText(char* buffer, std::size_t size, const char* format, ...) {
  char formatted[1025];
  std::va_list arguments;
  va_start(arguments, format);
  const int written = wvsprintfA(formatted, format, arguments);
  va_end(arguments);
  std::size_t length = written > 0 ? static_cast<std::size_t>(written) : 0;
  if (length > size - 1) length = size - 1;
  std::memcpy(buffer, formatted, length);
  buffer[length] = '\0';
  return length;
}

}  // namespace velmora::platform
