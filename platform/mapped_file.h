#pragma once

#include <cstddef>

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
#endif
};

// Opens `name` read-only (existing files only, relative names in the current
// directory) and maps all of it. Returns false, holding nothing, when the file
// cannot be opened or mapped.
bool MapFile(const char* name, MappedFile& file);

// Releases the view, then the file, and leaves `file` empty.
void UnmapFile(MappedFile& file);

}  // namespace velmora::platform
