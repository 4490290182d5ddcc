#pragma once

// Passphrases: a line asked on the process's terminal with echo off, or read
// from a file descriptor a script opened. The bytes go straight into the
// caller's buffer and nowhere else, so a caller that wipes it wipes them.

#include <cstddef>

#include "platform/system_error.h"

namespace velmora::platform {

enum class LineRead {
  read,      // `length` bytes, the line break not counted
  noSource,  // the process has no terminal (or the descriptor is not open)
  tooLong,   // the line did not fit; it was read to its end and dropped
  failed,    // the system's reason is in the SystemError beside
};

// Writes `prompt` to the terminal, reads one line from it without echo, then
// puts echo back (also when a signal or Ctrl+C ends the program meanwhile)
// and moves to a new line. A line ends at a line break or the end of input;
// a CR before the break is dropped.
LineRead AskHiddenLine(const char* prompt, char* line, std::size_t capacity, std::size_t& length,
                       SystemError& error);

// Reads the first line from the open file descriptor `descriptor` (on Windows,
// a descriptor of the C runtime, as cmd's "3<file" opens one).
LineRead ReadDescriptorLine(int descriptor, char* line, std::size_t capacity, std::size_t& length,
                            SystemError& error);

}  // namespace velmora::platform
