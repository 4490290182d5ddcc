#pragma once

#include <cstddef>

#include "platform/system_error.h"

namespace velmora::platform {

// A new file written under a temporary name in the folder of its final name and
// given that name only once it is complete, so that a failure part way (a full
// disk) never leaves a truncated file behind, nor replaces a good one.
struct PendingFile {
#if defined(_WIN32)
  void* handle = nullptr;  // the file's HANDLE, null once closed
#else
  int descriptor = -1;
#endif
  char temporaryName[4096] = {};
};

enum class FilePublish { published, exists, failed };

// Creates the empty file `finalName` + ".XXXXXX.tmp" (a fresh suffix), with the
// permission bits `mode` less the umask from its first moment, so a private key
// is never readable by others, not even briefly. False, with the system's reason
// in `error`, when it cannot.
bool CreatePendingFile(const char* finalName, unsigned mode, PendingFile& file, SystemError& error);

// Writes `size` bytes as the file's whole content, pushes them to the disk and
// closes the file. False, with the system's reason, when any of that failed.
bool CompletePendingFile(PendingFile& file, const char* bytes, std::size_t size,
                         SystemError& error);

// Gives the completed file its final name. Without `replace`, an existing name
// (even a dangling symbolic link) is kept and the result is `exists`; with it,
// whatever has the name is replaced in one step: a file, a hard link or a
// symbolic link is unlinked, never written through.
FilePublish PublishPendingFile(PendingFile& file, const char* finalName, bool replace,
                               SystemError& error);

// Closes and removes the temporary file, if it is still there.
void DiscardPendingFile(PendingFile& file);

// True when something has this name: a file, a folder, a link (dangling or not).
bool NameExists(const char* name);

// Removes the name `name` (a file this program just published).
void RemoveName(const char* name);

}  // namespace velmora::platform
