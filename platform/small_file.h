#pragma once

#include <cstddef>

#include "platform/file_open.h"
#include "platform/system_error.h"

namespace velmora::platform {

// Reads the whole of the regular file `name` into `buffer` (capacity bytes) and
// stores the byte count in `size`; a file larger than `capacity` is `tooLarge`
// and nothing of it is read. The bytes go from the system straight into
// `buffer`, with no copy elsewhere, so a caller that wipes `buffer` wipes every
// copy of a secret it held. `othersHaveAccess` says whether the file's group or
// other users have any permission on it (read, write or execute). `failed` puts the system's reason
// in `error`.
FileOpen ReadSmallFile(const char* name, char* buffer, std::size_t capacity, std::size_t& size,
                       bool& othersHaveAccess, SystemError& error);

}  // namespace velmora::platform
