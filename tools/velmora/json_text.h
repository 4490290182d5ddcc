#pragma once

#include <string>
#include <string_view>

namespace velmora::cli {

// Appends `text` to `out` as a JSON string, quotes included: quotes, backslashes
// and control characters escaped, and each byte that is not part of well-formed
// UTF-8 (a file name may hold any bytes) as U+FFFD, so the result always parses.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace velmora::cli
