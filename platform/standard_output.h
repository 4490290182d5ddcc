#pragma once

#include <cstddef>

#include "platform/system_error.h"

namespace velmora::platform {

// Writes `size` bytes to standard output, whatever it is (terminal, file, pipe),
// retrying short and interrupted writes. Returns 0 once every byte is written,
// otherwise the error of the write that failed (a full disk, a closed stream).
SystemError WriteStandardOutput(const char* bytes, std::size_t size);

// Makes a write to a pipe whose reader has gone fail with an error (EPIPE),
// which the program reports like any failed write, rather than end the process
// silently with SIGPIPE. Each program calls it first thing; nothing on Windows,
// which has no such signal.
void ReportBrokenPipes();

// Writes one line to standard error (for diagnostics; a newline is appended).
// Best effort: there is nowhere left to report its own failure.
void WriteStandardError(const char* text);

}  // namespace velmora::platform
