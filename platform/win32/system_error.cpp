#include "platform/system_error.h"

#include <windows.h>

#include "platform/system_calls.h"

namespace velmora::platform {

// The system's message without its closing period and line break, to fit after
// a colon in a one-line report.
const char* SystemErrorText(SystemError error) {
  static char text[256];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) {
    wsprintfA(text, "system error %lu", static_cast<unsigned long>(error));
    return text;
  }
  text[length] = '\0';
  return text;
}

SystemError OutOfMemoryError() {
  return ERROR_NOT_ENOUGH_MEMORY;
}

SystemError NameTooLongError() {
  return ERROR_FILENAME_EXCED_RANGE;
}

}  // namespace velmora::platform
