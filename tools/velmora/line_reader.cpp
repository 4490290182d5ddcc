/*
 * Reads an input stream in chunks into one buffer owned by the LineReader and returns lines as
 * views into it. OpenLines opens the stream and sizes the buffer, and each NextLine searches the
 * unread bytes [start, end) for LF, moving the rest to the front and reading another chunk when
 * none is found. CloseLines releases both. A returned line is valid only until the next call,
 * since that call may move or overwrite its bytes.
 */
#include "tools/velmora/line_reader.h"

#include <cstring>

#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string_view WithoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

bool OpenLines(const std::string& operand, std::size_t limit, LineReader& reader, int& status) {
  const bool standardInput = operand == "-";
  reader.name = standardInput ? "standard input" : operand;
  reader.limit = limit;
  platform::SystemError error = 0;
  switch (
      platform::OpenInputStream(standardInput ? nullptr : operand.c_str(), reader.stream, error)) {
    case platform::FileOpen::opened:
      break;
    case platform::FileOpen::notRegularFile:
      status = Fail(operand + " is not a regular file");
      return false;
    case platform::FileOpen::failed:
    case platform::FileOpen::tooLarge:
      status = FailWithReason("cannot read " + reader.name, error);
      return false;
  }
  // A line, a CR and an LF, and room to read a chunk beside them.
  reader.capacity = limit + 2 + kChunk;
  reader.buffer = std::make_unique<char[]>(reader.capacity);
  return true;
}

LineRead NextLine(LineReader& reader, std::string_view& line, platform::SystemError& error) {
  bool skipping = false;  // through a line too long to keep
  for (;;) {
    char* const from = reader.buffer.get() + reader.start;
    const std::size_t unread = reader.end - reader.start;
    if (const void* found = std::memchr(from, '\n', unread); found != nullptr) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - from);
      reader.start += length + 1;
      ++reader.number;
      line = WithoutCarriageReturn({from, length});
      // tooLong when the line exceeds the limit after its CR is removed, or when its beginning was
      // already discarded.
      return skipping || line.size() > reader.limit ? LineRead::tooLong : LineRead::line;
    }
    if (reader.atEnd) {
      // A line whose beginning was discarded is reported at the end even when nothing of it is
      // left.
      if (unread == 0 && !skipping) return LineRead::end;
      reader.start = reader.end;
      ++reader.number;
      line = WithoutCarriageReturn({from, unread});
      return skipping || line.size() > reader.limit ? LineRead::tooLong : LineRead::line;
    }
    // More than a line, a CR and no LF yet: too long whatever follows.
    if (skipping || unread > reader.limit + 1) {
      skipping = true;
      reader.start = reader.end = 0;
    } else if (reader.start > 0) {
      std::memmove(reader.buffer.get(), from, unread);
      reader.start = 0;
      reader.end = unread;
    }
    // `error` is set only when the read fails.
    std::size_t got = 0;
    switch (platform::ReadInputChunk(reader.stream, reader.buffer.get() + reader.end,
                                     reader.capacity - reader.end, got, error)) {
      case platform::ChunkRead::bytes:
        reader.end += got;
        break;
      case platform::ChunkRead::end:
        reader.atEnd = true;
        break;
      case platform::ChunkRead::failed:
        return LineRead::failed;
    }
  }
}

std::string LineName(const LineReader& reader) {
  return reader.name + " line " + std::to_string(reader.number);
}

void CloseLines(LineReader& reader) {
  platform::CloseInputStream(reader.stream);
  reader.buffer.reset();
}

}  // namespace velmora::cli
