#pragma once

#include <cstddef>

#include "platform/system_error.h"

namespace velmora::platform {

// A new file written in the folder of its final name and given that name only
// once it is complete, so that a failure part way (a full disk, a kill) never
// leaves a truncated file behind, nor replaces a good one. On Linux the file
// has no name at all until then (O_TMPFILE), so a process killed part way
// leaves nothing; where the file system cannot do that, and on Windows, it has
// a short temporary name beside the final one (".vm", a hash of the final
// name, the process id, letters, ".tmp"), which fits wherever the final name
// does. On POSIX systems the next pending file of the same final name removes
// the temporary files of that name that are provably stale: regular files of
// this user with the mode it gets itself (0600 for a private key), older than
// this process, whose process is gone.
struct PendingFile {
#if defined(_WIN32)
  void* handle = nullptr;  // the file's HANDLE, null once closed
  // The whole temporary name: the final name's folder, then the short name.
  char temporaryName[300] = {};
#else
  int descriptor = -1;  // the file, open until it is published
  int folder = -1;      // the folder of the final name
  bool unnamed = false;
  // The temporary name in `folder`; empty while the file has none.
  char temporaryName[32] = {};
#endif
};

enum class FilePublish { published, exists, failed };

// Creates the empty pending file for `finalName`, with the permission bits
// `mode` less the umask from its first moment, so a private key is never
// readable by others, not even briefly. False, with the system's reason in
// `error`, when it cannot.
bool CreatePendingFile(const char* finalName, unsigned mode, PendingFile& file, SystemError& error);

// Writes `size` bytes as the file's whole content and pushes them to the disk.
// False, with the system's reason, when any of that failed.
bool CompletePendingFile(PendingFile& file, const char* bytes, std::size_t size,
                         SystemError& error);

// Gives the completed file its final name, then pushes the folder to the disk,
// so the name survives a power cut. Without `replace`, an existing name (even
// a dangling symbolic link) is kept and the result is `exists`; with it,
// whatever has the name is replaced in one step: a file, a hard link or a
// symbolic link is unlinked, never written through.
FilePublish PublishPendingFile(PendingFile& file, const char* finalName, bool replace,
                               SystemError& error);

// Publishes two completed files of one folder as a pair: both names, or
// neither changes. `first` goes first; should `second` then fail, the first
// name gets back what it named before (or is removed, when it named nothing).
// On POSIX systems the folder is locked meanwhile (flock), so pairs published
// at once by several processes never mix. On failure `failedName` is the name
// that failed.
FilePublish PublishPendingPair(PendingFile& first, const char* firstName, PendingFile& second,
                               const char* secondName, bool replace, const char*& failedName,
                               SystemError& error);

// Closes and removes the pending file, if it is still there.
void DiscardPendingFile(PendingFile& file);

// True when something has this name: a file, a folder, a link (dangling or not).
bool NameExists(const char* name);

// Removes the name `name` (a file this program just published).
void RemoveName(const char* name);

}  // namespace velmora::platform
