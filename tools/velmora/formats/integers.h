#pragma once

// The integers of the curve and its keys as the standard formats carry them:
// 16 bytes, most significant first. (velmora's own texts hold them least
// significant first.)

#include <array>
#include <cstdint>
#include <string_view>

namespace velmora::formats {

using Integer128 = std::array<std::uint8_t, 16>;

// An affine point by its coordinates.
struct PointBytes {
  Integer128 x{};
  Integer128 y{};
};

// The 32 hex digits of `hex` (lib/velmora.h writes the curve's constants so).
constexpr Integer128 IntegerFromHex(std::string_view hex) {
  const auto digit = [](char c) {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  };
  Integer128 value{};
  for (std::size_t i = 0; i < value.size() && 2 * i + 1 < hex.size(); ++i) {
    value[i] = static_cast<std::uint8_t>(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
  }
  return value;
}

}  // namespace velmora::formats
