#pragma once

// Files the program makes: written under a temporary name in the same folder
// and given their name only once complete, so a failure leaves no partial file.

#include <cstddef>
#include <string>

#include "platform/pending_file.h"

namespace velmora::cli {

// A file still under its temporary name, removed on the way out unless published.
struct PendingOutput {
  platform::PendingFile file;
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { platform::DiscardPendingFile(file); }
};

// Writes `size` bytes as the new file `name` with permissions `mode`: never
// replacing an existing one without `force`. Returns the exit status.
int WriteNewFile(const std::string& name, unsigned mode, const char* bytes, std::size_t size,
                 bool force);

// The failure for a file that exists and may not be replaced.
int ExistsError(const std::string& name);

}  // namespace velmora::cli
