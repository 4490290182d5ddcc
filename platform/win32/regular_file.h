#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/file_open.h"
#include "platform/system_error.h"

namespace velmora::platform {

// Opens `name` for reading, others may read it too, and keeps it open only if it
// is a file on disk (not a console, a pipe or a device) of at most `sizeLimit`
// bytes. On `opened`, `handle` and `size` describe it and the caller closes it.
// `failed` puts the system's reason in `error`. Win32 plumbing of the file readers.
FileOpen OpenRegularFile(const char* name, std::uint64_t sizeLimit, HANDLE& handle,
                         std::uint64_t& size, SystemError& error);

}  // namespace velmora::platform
