/*
 * Reads one passphrase line, either from a hidden terminal prompt or from a given descriptor,
 * through one byte-by-byte ReadLine that drops the line break and any CR before it.
 */
#include "platform/terminal.h"

#include "platform/system_calls.h"

namespace velmora::platform {
namespace {

// One line, byte by byte from `next`, into `line`.
template <typename Next>
LineRead ReadLine(Next next, char* line, std::size_t capacity, std::size_t& length,
                  SystemError& error) {
  length = 0;
  bool overflow = false;
  for (;;) {
    char byte = 0;
    switch (next(byte, error)) {
      case ByteRead::byte:
        break;
      case ByteRead::end:
        // Input that ends without a line break still yields its line; for example "pw\r" at the
        // end gives length 2.
        if (length > 0 && line[length - 1] == '\r') --length;
        return overflow ? LineRead::tooLong : LineRead::read;
      case ByteRead::failed:
        return LineRead::failed;
    }
    if (byte == '\n') {
      if (length > 0 && line[length - 1] == '\r') --length;
      return overflow ? LineRead::tooLong : LineRead::read;
    }
    // Bytes past capacity are consumed but not stored, so the whole overlong line is drained
    // before tooLong is returned.
    if (length < capacity) {
      line[length++] = byte;
    } else {
      overflow = true;
    }
  }
}

}  // namespace

LineRead AskHiddenLine(const char* prompt, char* line, std::size_t capacity, std::size_t& length,
                       SystemError& error) {
  if (!os::OpenHiddenTerminal(prompt)) return LineRead::noSource;
  const LineRead read = ReadLine(os::ReadTerminalByte, line, capacity, length, error);
  // The terminal is closed whatever ReadLine returned, failure included.
  os::CloseHiddenTerminal();
  return read;
}

LineRead ReadDescriptorLine(int descriptor, char* line, std::size_t capacity, std::size_t& length,
                            SystemError& error) {
  // A descriptor that is not open gives noSource, not failed.
  if (!os::DescriptorIsOpen(descriptor)) return LineRead::noSource;
  return ReadLine(
      [descriptor](char& byte, SystemError& e) {
        return os::ReadDescriptorByte(descriptor, byte, e);
      },
      line, capacity, length, error);
}

}  // namespace velmora::platform
