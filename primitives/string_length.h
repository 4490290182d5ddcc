#pragma once

#include <cstdint>

namespace velmora {

// Number of bytes before the first NUL of `text`; no upper limit. Variable time.
std::uint32_t StringLength(const char* text);

}  // namespace velmora
