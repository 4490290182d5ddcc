#include "primitives/string_length.h"

#include "primitives/declassify.h"

namespace velmora {

std::uint32_t StringLength(const char* text) {
  // A private key text is measured here: where it ends is public, its characters
  // are not.
  std::uint32_t length = 0;
  while (Declassify(text[length] != '\0')) ++length;
  return length;
}

std::uint32_t StringLengthVar(const char* text) {
  std::uint32_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // namespace velmora
