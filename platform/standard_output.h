#pragma once

#include <cstddef>

namespace velmora::platform {

// Writes `size` bytes to standard output, whatever it is (terminal, file, pipe),
// retrying short writes. Failures are ignored: output is best effort.
void WriteStandardOutput(const char* bytes, std::size_t size);

// Writes one line to standard error (for diagnostics; a newline is appended).
void WriteStandardError(const char* text);

}  // namespace velmora::platform
