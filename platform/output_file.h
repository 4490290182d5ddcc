#pragma once

#include <cstddef>

#include "platform/system_error.h"

namespace velmora::platform {

// What a name the user gave for a program's output leads to, links followed.
enum class OutputKind {
  absent,       // nothing has the name
  replaceable,  // a regular file, or a link to one or to nothing: a new file may take the name
  stream,       // this process's standard output or error, a character device (a terminal,
                // /dev/null) or a FIFO: written as it is, never replaced
  other,        // a folder, a socket, a block device: neither written nor replaced
};

OutputKind KindOfOutput(const char* name);

// True when both names lead to one file, links followed.
bool NamesOneFile(const char* first, const char* second);

// Writes `size` bytes to the stream `name` leads to (KindOfOutput: stream):
// standard output or error through the descriptor the process has, anything
// else opened for writing as it is. Returns 0, or the system's reason.
SystemError WriteToStream(const char* name, const char* bytes, std::size_t size);

}  // namespace velmora::platform
