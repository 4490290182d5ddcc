#pragma once

// Hex text of byte strings and back, for the tests' expected values and
// messages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

enum class HexCase { kLower, kUpper };

// Two hex digits per byte of bytes[0..count-1], most significant digit first.
inline std::string HexOf(const void* bytes, std::size_t count,
                         HexCase digitCase = HexCase::kLower) {
  const char* digits = digitCase == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  std::string hex;
  hex.reserve(2 * count);
  for (std::size_t i = 0; i < count; ++i) {
    hex += digits[data[i] >> 4];
    hex += digits[data[i] & 15];
  }
  return hex;
}

inline std::string HexOf(const std::vector<std::uint8_t>& bytes,
                         HexCase digitCase = HexCase::kLower) {
  return HexOf(bytes.data(), bytes.size(), digitCase);
}

inline std::string HexOf(std::string_view bytes, HexCase digitCase = HexCase::kLower) {
  return HexOf(bytes.data(), bytes.size(), digitCase);
}

// The bytes of pairs of hex digits, in either case; a trailing odd digit is
// ignored.
inline std::vector<std::uint8_t> BytesFromHex(std::string_view hex) {
  const auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(value(hex[i]) << 4 | value(hex[i + 1])));
  return bytes;
}

}  // namespace velmora::test
