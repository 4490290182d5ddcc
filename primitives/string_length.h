#pragma once

#include <cstdint>

namespace velmora {

// Number of bytes before the first NUL of `text`; no upper limit. Variable time.
// Where the text ends is public, its bytes need not be: each byte's test is
// marked public for valgrind's constant-time check, which costs a few
// instructions a byte in the builds that run it.
std::uint32_t StringLength(const char* text);

// StringLength for a text that holds nothing secret (a public key, a
// signature), without that marking.
std::uint32_t StringLengthVar(const char* text);

}  // namespace velmora
