#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::cli {

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence at the start of `text` (1 to 4),
// or 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace velmora::cli
