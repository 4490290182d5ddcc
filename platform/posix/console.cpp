#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

namespace velmora::platform {

// A terminal here has no screen buffer of its own to size.
void ReserveConsoleRows(unsigned, unsigned) {}

std::size_t FormatText(char* buffer, std::size_t size, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const int wanted = std::vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  if (wanted < 0) {
    buffer[0] = '\0';
    return 0;
  }
  const auto length = static_cast<std::size_t>(wanted);
  return length < size ? length : size - 1;
}

}  // namespace velmora::platform
