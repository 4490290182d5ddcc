#include "lib/base64.h"

#include "primitives/declassify.h"
#include "primitives/little_endian.h"
#include "primitives/string_length.h"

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

// Four characters at once, one in each byte of `quad` (the first in the lowest),
// in branch-free arithmetic on the bytes side by side, so that key bytes never
// select a branch or an address. Returns their 24 bits in the order they stand
// and in bits 24..25 a status: 0 for a rejected quad, else 1 + the number of "="
// at its end (whose bits are then not meant).
std::uint32_t DecodeQuad(std::uint32_t quad) {
  constexpr std::uint32_t kOnes = 0x01010101, kHigh = 0x80808080;
  // Each byte of c | kHigh is 0x80 + c for the byte's low 7 bits c; less t <= 0x80
  // it stays at or above 0, so no borrow crosses a byte, and its bit 7 tells c >= t.
  // Bytes from 0x80 up are in no class (`inRange`).
  const std::uint32_t c = quad & ~kHigh;
  const std::uint32_t withHigh = c | kHigh;
  const std::uint32_t inRange = kHigh & ~quad;
  const auto atLeast = [&](std::uint32_t t) { return (withHigh - t * kOnes) & kHigh; };
  const std::uint32_t from43 = atLeast('+'), from44 = atLeast('+' + 1), from47 = atLeast('/'),
                      from48 = atLeast('0'), from58 = atLeast('9' + 1), from61 = atLeast('='),
                      from62 = atLeast('=' + 1), from65 = atLeast('A'), from91 = atLeast('Z' + 1),
                      from97 = atLeast('a'), from123 = atLeast('z' + 1);
  const std::uint32_t valid =
      ((from43 ^ from44) | (from47 ^ from58) | (from65 ^ from91) | (from97 ^ from123)) & inRange;
  const std::uint32_t pad = (from61 ^ from62) & inRange;
  // 0x80 + c plus the offset of c's class ('+' 19, '/' 16, digits 4, 'A'..'Z'
  // -65, 'a'..'z' -71), built up threshold by threshold: every byte ends within
  // 0..255, so the sum is exact byte by byte, and its low 6 bits are the value.
  const auto times = [](std::uint32_t flags, std::uint32_t k) { return (flags >> 7) * k; };
  const std::uint32_t values = (withHigh + times(from43, 19) - times(from47, 3) -
                                times(from48, 12) - times(from65, 69) - times(from97, 6)) &
                               (63 * kOnes);
  // Accepted: every byte in the alphabet, but "=" in the last place or the
  // last two.
  const std::uint32_t pad2 = (pad >> 23) & 1, pad3 = pad >> 31;
  const std::uint32_t missing = ((valid | (pad & 0x80800000)) ^ kHigh) | (pad2 & ~pad3);
  const std::uint32_t accepted = ((missing | (0 - missing)) >> 31) ^ 1;
  const std::uint32_t group =
      values << 18 | (values & 0x3f00) << 4 | (values & 0x3f0000) >> 10 | values >> 24;
  return ((0 - accepted) & (1 + pad2 + pad3)) << 24 | (group & 0xffffff);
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

std::int32_t Base64DecodeCounted(const char* text, std::uint32_t length, std::uint8_t* output) {
  if (static_cast<const void*>(text) == static_cast<const void*>(output)) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  std::uint32_t written = 0;
  // Where the padding stands and whether a quad is accepted are public; the
  // values of the characters are not.
  for (std::uint32_t at = 0; length - at >= 4; at += 4) {
    const std::uint32_t decoded = DecodeQuad(LoadLittleEndian32(bytes + at));
    const std::uint32_t status = Declassify(decoded >> 24);
    if (status == 0) return 0;
    output[written++] = static_cast<std::uint8_t>(decoded >> 16);
    if (status < 3) output[written++] = static_cast<std::uint8_t>(decoded >> 8);
    if (status < 2) output[written++] = static_cast<std::uint8_t>(decoded);
    if (status > 1) return static_cast<std::int32_t>(written);
  }
  return length % 4 == 0 ? static_cast<std::int32_t>(written) : 0;
}

std::int32_t Base64Decode(const char* text, std::uint8_t* output) {
  return Base64DecodeCounted(text, StringLength(text), output);
}

}  // namespace velmora
