#pragma once

// Files the program makes: written where they go and given their name only
// once complete, so a failure leaves no partial file. A name that leads to a
// stream (a terminal, a device, a FIFO, the program's own standard output) is
// written as it is instead, and nothing else but a regular file is replaced.

#include <cstddef>
#include <span>
#include <string>

#include "platform/pending_file.h"

namespace velmora::cli {

// A file still pending, removed on the way out unless published.
struct PendingOutput {
  platform::PendingFile file;
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput() { platform::DiscardPendingFile(file); }
};

// A file the command reads, and what it is to the user ("the signing key").
struct InputFile {
  const std::string* name;
  const char* role;
};

// Whether `name` may receive the command's output: it is new, a stream, or
// with `force` a regular file none of `inputs` names. False, after a message
// in `status`, for anything else; checked before the work, so that a refusal
// costs nothing.
bool OutputAllowed(const std::string& name, bool force, std::span<const InputFile> inputs,
                   int& status);

// Writes `size` bytes as the new file `name` with permissions `mode`: never
// replacing an existing one without `force`, nor anything but a regular file
// or a link; a stream is written as it is. Returns the exit status.
int WriteNewFile(const std::string& name, unsigned mode, const char* bytes, std::size_t size,
                 bool force);

// The failure for a file that exists and may not be replaced.
int ExistsError(const std::string& name);

}  // namespace velmora::cli
