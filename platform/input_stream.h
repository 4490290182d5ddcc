#pragma once

#include <cstddef>

#include "platform/file_open.h"
#include "platform/system_error.h"

namespace velmora::platform {

// A regular file or standard input read a chunk at a time, for input of any
// length in bounded memory.
struct InputStream {
  bool standardInput = false;
#if defined(_WIN32)
  void* file = nullptr;  // the file's HANDLE, null when closed
#else
  int descriptor = -1;
#endif
};

// Opens the file `name` as MapFile would (regular files only, without waiting
// on it), or standard input when `name` is null. Anything but `opened` leaves
// `stream` closed; `failed` puts the system's reason in `error`.
FileOpen OpenInputStream(const char* name, InputStream& stream, SystemError& error);

enum class ChunkRead { bytes, end, failed };

// Reads at most `room` (at least 1) bytes into `to`: `bytes` with their count in
// `got`, `end` at the end of the input, or `failed` with the system's reason.
ChunkRead ReadInputChunk(InputStream& stream, char* to, std::size_t room, std::size_t& got,
                         SystemError& error);

// Closes the file, if one is open; standard input stays open.
void CloseInputStream(InputStream& stream);

}  // namespace velmora::platform
