/*
 * Opens standard input or a regular file, then reads it a chunk at a time, passing each read to
 * the standard-input or file reader chosen by the stream's flag.
 */
#include "platform/input_stream.h"

#include "platform/system_calls.h"

namespace velmora::platform {

FileOpen OpenInputStream(const char* name, InputStream& stream, SystemError& error) {
  // Resetting first means a null name yields a stream whose only setting is the standard-input
  // flag.
  stream = InputStream{};
  if (name == nullptr) {
    stream.standardInput = true;
    return FileOpen::opened;
  }
  return OpenInputFile(name, stream, error);
}

ChunkRead ReadInputChunk(InputStream& stream, char* to, std::size_t room, std::size_t& got,
                         SystemError& error) {
  // Zeroed first, so `got` reads 0 after `end` or `failed`.
  got = 0;
  const InputRead read = stream.standardInput ? ReadSomeStandardInput(to, room, got, error)
                                              : ReadSomeInputFile(stream, to, room, got, error);
  switch (read) {
    case InputRead::bytes:
      return ChunkRead::bytes;
    case InputRead::end:
      return ChunkRead::end;
    case InputRead::failed:
      break;
  }
  // Reached for InputRead::failed and for any value the switch does not list.
  return ChunkRead::failed;
}

}  // namespace velmora::platform
