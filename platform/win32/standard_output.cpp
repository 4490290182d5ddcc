#include "platform/standard_output.h"

#include <windows.h>

#include "platform/system_calls.h"

namespace velmora::platform {

void ReportBrokenPipes() {}

const char kLineEnd[] = "\r\n";

// The handle is fetched anew for every write, so output follows a handle the
// process changed in between. WriteConsoleA writes nothing to a file or a pipe,
// so it serves only a real console (GetConsoleMode succeeds for nothing else);
// WriteFile writes the same bytes everywhere else.
SystemError WriteSomeToStandardStream(StandardStream stream, const char* bytes, std::size_t size,
                                      std::size_t& written) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  DWORD mode;
  const bool console = GetConsoleMode(handle, &mode) != 0;
  const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
  DWORD done = 0;
  const BOOL ok = console ? WriteConsoleA(handle, bytes, chunk, &done, nullptr)
                          : WriteFile(handle, bytes, chunk, &done, nullptr);
  if (!ok) return static_cast<SystemError>(GetLastError());
  if (done == 0) return ERROR_WRITE_FAULT;
  written = done;
  return 0;
}

}  // namespace velmora::platform
