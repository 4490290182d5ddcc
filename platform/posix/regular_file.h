#pragma once

#include <cstdint>

#include "platform/file_open.h"
#include "platform/system_error.h"

namespace velmora::platform {

// Opens `name` read-only, never waiting for a writer (a FIFO opens at once and
// is then refused), and keeps it open only if it is a regular file of at most
// `sizeLimit` bytes. On `opened`, `descriptor` and `size` describe it and the
// caller closes it; `othersHaveAccess`, when given, says whether its group or
// other users have any permission bit on it. `failed` puts the system's reason in `error`.
// POSIX-only plumbing of the file readers; hosts use MapFile and ReadSmallFile.
FileOpen OpenRegularFile(const char* name, std::uint64_t sizeLimit, int& descriptor,
                         std::uint64_t& size, bool* othersHaveAccess, SystemError& error);

}  // namespace velmora::platform
