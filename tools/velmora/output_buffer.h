#pragma once

// Standard output gathered into large writes, for commands that print a line
// per message of a batch.

#include <string>
#include <string_view>

namespace velmora::cli {

struct OutputBuffer {
  std::string pending;
};

// Adds `text`, writing out what is gathered once it passes 64 KiB; false, after
// a message in `status`, when a write failed.
bool Emit(OutputBuffer& output, std::string_view text, int& status);

// Writes out whatever is gathered; false, after a message, when that failed.
bool FlushOutput(OutputBuffer& output, int& status);

}  // namespace velmora::cli
