#pragma once

// The input of --lines, read a line at a time in bounded memory. A line ends
// at LF, and a CR before it (or at the very end of the input) belongs to the
// line end; the last line counts also without its line end, and an input that
// ends with a line end has no empty line after it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input_stream.h"
#include "platform/system_error.h"

namespace velmora::cli {

// The most bytes a message line holds, its line end not counted.
constexpr std::size_t kLineLimit = 1024 * 1024;

struct LineReader {
  platform::InputStream stream;
  std::string name;  // how messages name the input: FILE, or "standard input"
  std::size_t limit = 0;
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;
  std::size_t start = 0;  // the unread bytes are [start, end)
  std::size_t end = 0;
  bool atEnd = false;
  std::uint64_t number = 0;  // of the line NextLine gave last, from 1
};

// Opens `operand` (a FILE, or "-" for standard input) for lines of at most
// `limit` bytes; false, after a message in `status`, when it cannot be read or
// is not a regular file.
bool OpenLines(const std::string& operand, std::size_t limit, LineReader& reader, int& status);

enum class LineRead {
  line,     // `line` holds it, valid until the next call
  tooLong,  // longer than the limit: skipped to its line end
  end,
  failed,  // the system's reason in `error`
};

LineRead NextLine(LineReader& reader, std::string_view& line, platform::SystemError& error);

void CloseLines(LineReader& reader);

// How messages name the line NextLine gave last: "FILE line 7".
std::string LineName(const LineReader& reader);

}  // namespace velmora::cli
