/*
 * Writes whole buffers to standard output or standard error by looping over
 * WriteSomeToStandardStream, which may take fewer bytes than asked.
 */
#include "platform/standard_output.h"

#include "platform/system_calls.h"
#include "primitives/string_length.h"

namespace velmora::platform {

namespace {

SystemError WriteAll(StandardStream stream, const char* bytes, std::size_t size) {
  // Each pass moves past the bytes written; the first error stops the loop and is returned,
  // leaving the rest unwritten.
  while (size > 0) {
    std::size_t written = 0;
    const SystemError error = WriteSomeToStandardStream(stream, bytes, size, written);
    if (error != 0) return error;
    bytes += written;
    size -= written;
  }
  return 0;
}

}  // namespace

SystemError WriteStandardOutput(const char* bytes, std::size_t size) {
  return WriteAll(StandardStream::output, bytes, size);
}

void WriteStandardError(const char* text) {
  WriteAll(StandardStream::error, text, StringLength(text));
  WriteAll(StandardStream::error, kLineEnd, StringLength(kLineEnd));
}

}  // namespace velmora::platform
