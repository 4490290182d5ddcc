#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_open.h"
#include "platform/system_error.h"

namespace velmora::platform {

// A whole file as one read-only block of text. `text` is null for an empty file,
// which has nothing to map.
struct MappedFile {
  const char* text = nullptr;
  std::size_t size = 0;
#if defined(_WIN32)
  void* file = nullptr;     // the file's HANDLE, null when closed
  void* mapping = nullptr;  // the mapping's HANDLE, null for an empty file
#else
  int descriptor = -1;
  int guard = -1;  // the record that catches faults in the view, -1 for none
#endif
};

// Opens `name` read-only (existing files only, relative names in the current
// directory) without waiting on it, and maps all of it when it is a regular file
// of at most `sizeLimit` bytes; the size is checked before anything is mapped.
// Anything but `opened` leaves `file` holding nothing; `failed` puts the system's
// reason in `error`.
FileOpen MapFile(const char* name, std::uint64_t sizeLimit, MappedFile& file, SystemError& error);

// True when reading the view found part of the file gone: it was shortened
// while mapped. What was read from the lost part reads as zeros instead of
// stopping the program, so a caller finishes its work, then asks this before it
// trusts or writes any result. Windows refuses to shorten a mapped file, so
// there it is always false.
bool MappedFileChanged(const MappedFile& file);

// Releases the view, then the file, and leaves `file` empty.
void UnmapFile(MappedFile& file);

}  // namespace velmora::platform
