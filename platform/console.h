#pragma once

#include <cstddef>

namespace velmora::platform {

// Asks for a console screen buffer of `columns` by `rows` where standard output
// is a console window, so a long text stays scrollable. Does nothing elsewhere;
// the outcome is not reported (output works either way).
void ReserveConsoleRows(unsigned columns, unsigned rows);

// printf-style formatting into `buffer` (`size` >= 1 bytes, always NUL-terminated,
// cut short when it does not fit). Conversions: %c, %d, %u, %s with flags and
// widths as in printf; the Windows formatter knows no others. Returns the number
// of characters written, the NUL not counted.
[[gnu::format(printf, 3, 4)]] std::size_t FormatText(char* buffer, std::size_t size,
                                                     const char* format, ...);

}  // namespace velmora::platform
