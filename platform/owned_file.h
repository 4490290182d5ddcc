#pragma once

#include <cstddef>

namespace velmora::platform {

enum class FileWrite { written, exists, failed };

// Writes `size` bytes as the whole content of the file `name`, created with
// permission bits `mode` (e.g. 0600 for a private key) less the umask. Without
// `replace` an existing name is left untouched and the result is `exists`; with
// it the file, new or old, is emptied, set to exactly `mode` (the umask does not
// apply) and rewritten. A symbolic link at `name` is never followed. Windows
// files have no permission bits: there `mode` has no effect.
FileWrite WriteOwnedFile(const char* name, const char* bytes, std::size_t size, unsigned mode,
                         bool replace);

}  // namespace velmora::platform
