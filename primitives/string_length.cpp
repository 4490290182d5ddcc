#include "primitives/string_length.h"

namespace velmora {

std::uint32_t StringLength(const char* text) {
  std::uint32_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // namespace velmora
