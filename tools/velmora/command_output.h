#pragma once

// Where a command that converts a key or signature puts its result: standard
// output, or the new file that -o names.

#include <string_view>

#include "tools/velmora/options.h"

namespace velmora::cli {

// The output options such a command accepts, for its table.
constexpr OptionSpec kOutputOption = {"--output", "-o",
                                      "a file name, or \"-\" for standard output"};
constexpr OptionSpec kForceOption = {"--force", "", ""};

// Writes `bytes` to the file named by --output (never over an existing one
// without --force; `mode` its permissions), or to standard output when there
// is none or it is "-". Returns the exit status.
int WriteResult(const Options& options, std::string_view bytes, unsigned mode = 0644);

}  // namespace velmora::cli
