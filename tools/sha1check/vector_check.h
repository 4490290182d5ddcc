#pragma once

#include <cstddef>

#include "platform/system_error.h"

namespace velmora {

enum class VectorOutcome { allMatched, mismatch, malformed };

// Reads the build's number of vectors from the `size` bytes at `text` (nothing at
// or past text + size is read), hashes each message and prints its digest line,
// then compares the digest with the expected one. A malformed text ends the
// check. The verdict line, or the report of a malformed text, is left to the
// caller.
VectorOutcome CheckVectorText(const char* text, std::size_t size);

// After `malformed`: one line on standard error, "<file>:<line>: <what is wrong>".
void ReportMalformed();

// Writes the text, then CR LF as a second write.
void PrintLine(const char* text);

// 0 while every write to standard output succeeded; otherwise the system's
// reason for the first that failed (nothing was written after it).
platform::SystemError OutputError();

}  // namespace velmora
