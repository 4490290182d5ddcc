#pragma once

#include <cstddef>

namespace velmora::platform {

enum class FileWrite { written, exists, failed };

// Writes `size` bytes as the whole content of the file `name`, created with
// permission bits `mode` (e.g. 0600 for a private key; the umask may clear bits
// but never adds any). Without `replace` an existing name is left untouched and
// the result is `exists`; with it an existing file is emptied, set to `mode` and
// rewritten. A symbolic link at `name` is never followed.
FileWrite WriteOwnedFile(const char* name, const char* bytes, std::size_t size, unsigned mode,
                         bool replace);

}  // namespace velmora::platform
