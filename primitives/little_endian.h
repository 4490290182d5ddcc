/*
 * Fixed-width integer stores and loads in little-endian byte order, usable in constant
 * expressions.
 */
#pragma once

#include <cstdint>

namespace velmora {

// Integers as bytes, least significant first, whatever the machine's own order.
constexpr void StoreLittleEndian16(std::uint8_t* to, std::uint32_t value) {
  to[0] = static_cast<std::uint8_t>(value);
  to[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void StoreLittleEndian32(std::uint8_t* to, std::uint32_t value) {
  StoreLittleEndian16(to, value);
  // The high half goes to bytes 2 and 3: 0x11223344 is stored as 44 33 22 11.
  StoreLittleEndian16(to + 2, value >> 16);
}

constexpr std::uint32_t LoadLittleEndian32(const std::uint8_t* from) {
  return static_cast<std::uint32_t>(from[0]) | static_cast<std::uint32_t>(from[1]) << 8 |
         static_cast<std::uint32_t>(from[2]) << 16 | static_cast<std::uint32_t>(from[3]) << 24;
}

}  // namespace velmora
