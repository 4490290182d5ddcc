#include "lib/base64.h"

#include "primitives/declassify.h"

namespace velmora {
namespace {

// The alphabet "A-Za-z0-9+/" as arithmetic rather than a table, so that key bytes
// never select a memory address. Each (limit - x) >> 8 is all ones exactly when
// x > limit (x is at most 255, arithmetic shift).
char EncodeSixBits(std::int32_t value) {
  std::int32_t offset = 'A';
  offset += ((25 - value) >> 8) & 6;   // 26..51 -> 'a'..'z'
  offset -= ((51 - value) >> 8) & 75;  // 52..61 -> '0'..'9'
  offset -= ((61 - value) >> 8) & 15;  // 62 -> '+'
  offset += ((62 - value) >> 8) & 3;   // 63 -> '/'
  return static_cast<char>(value + offset);
}

// The 6-bit value of an alphabet character, or -1 for any other byte ("=" and NUL
// included). ((low - c) & (c - high)) >> 8 is all ones exactly when low < c < high.
std::int32_t DecodeSixBits(char character) {
  const std::int32_t c = static_cast<std::uint8_t>(character);
  std::int32_t value = -1;
  value += (((0x40 - c) & (c - 0x5b)) >> 8) & (c - 64);  // 'A'..'Z' -> 0..25
  value += (((0x60 - c) & (c - 0x7b)) >> 8) & (c - 70);  // 'a'..'z' -> 26..51
  value += (((0x2f - c) & (c - 0x3a)) >> 8) & (c + 5);   // '0'..'9' -> 52..61
  value += (((0x2a - c) & (c - 0x2c)) >> 8) & 63;        // '+' -> 62
  value += (((0x2e - c) & (c - 0x30)) >> 8) & 64;        // '/' -> 63
  return value;
}

}  // namespace

std::int32_t Base64Encode(const std::uint8_t* input, std::int32_t count, char* output) {
  if (static_cast<const void*>(input) == static_cast<const void*>(output)) {
    *output = '\0';
    return 0;
  }
  std::uint32_t written = 0;
  // 64-bit index: i + 3 must not overflow for counts near 2^31.
  for (std::int64_t i = 0; i < count; i += 3) {
    const std::int64_t remaining = count - i;
    std::int32_t group = input[i] << 16;
    if (remaining > 1) group |= input[i + 1] << 8;
    if (remaining > 2) group |= input[i + 2];
    output[written] = EncodeSixBits(group >> 18);
    output[written + 1] = EncodeSixBits((group >> 12) & 63);
    output[written + 2] = remaining > 1 ? EncodeSixBits((group >> 6) & 63) : '=';
    output[written + 3] = remaining > 2 ? EncodeSixBits(group & 63) : '=';
    written += 4;
  }
  output[written] = '\0';
  return static_cast<std::int32_t>(written);
}

std::int32_t Base64Decode(const char* text, std::uint8_t* output) {
  if (static_cast<const void*>(text) == static_cast<const void*>(output)) return 0;
  std::uint32_t written = 0;
  bool padded = false;
  // Characters are read strictly in order, so a NUL ends the reading before any
  // byte behind it is touched. Where a text ends, where its padding stands and
  // whether it is accepted are public; the values of its characters are not.
  for (const char* quad = text;; quad += 4) {
    if (padded || Declassify(quad[0] == '\0')) return static_cast<std::int32_t>(written);
    const std::int32_t v0 = DecodeSixBits(quad[0]);
    if (Declassify(v0 < 0)) return 0;
    const std::int32_t v1 = DecodeSixBits(quad[1]);
    if (Declassify(v1 < 0)) return 0;
    std::int32_t pads = 0;
    std::int32_t v2 = 0;
    if (Declassify(quad[2] == '=')) {
      pads = 1;
    } else {
      v2 = DecodeSixBits(quad[2]);
      if (Declassify(v2 < 0)) return 0;
    }
    std::int32_t v3 = 0;
    if (Declassify(quad[3] == '=')) {
      ++pads;
    } else {
      if (pads != 0) return 0;
      v3 = DecodeSixBits(quad[3]);
      if (Declassify(v3 < 0)) return 0;
    }
    const std::int32_t group = (v0 << 18) | (v1 << 12) | (v2 << 6) | v3;
    output[written++] = static_cast<std::uint8_t>(group >> 16);
    if (pads < 2) output[written++] = static_cast<std::uint8_t>(group >> 8);
    if (pads < 1) output[written++] = static_cast<std::uint8_t>(group);
    padded = pads != 0;
  }
}

}  // namespace velmora
