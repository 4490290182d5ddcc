#include "lib/text/base64.h"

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

// The characters in the bytes of `bytes`, side by side in branch-free
// arithmetic, so that key bytes never select a branch or an address: bit 7 of a
// byte of `valid` says it is in the alphabet, of `pad` that it is "=", and the
// low 6 bits of a byte of `values` are its value where it is in the alphabet.
template <typename Word>
struct Characters {
  Word values, valid, pad;
};

template <typename Word>
Characters<Word> SortCharacters(Word bytes) {
  constexpr Word kOnes = ~Word{0} / 255, kHigh = kOnes << 7;
  // Each byte of c | kHigh is 0x80 + c for the byte's low 7 bits c; less t <= 0x80
  // it stays at or above 0, so no borrow crosses a byte, and its bit 7 tells c >= t.
  // Bytes from 0x80 up are in no class (`inRange`).
  const Word c = bytes & ~kHigh;
  const Word withHigh = c | kHigh;
  const Word inRange = kHigh & ~bytes;
  const auto atLeast = [&](Word t) { return (withHigh - t * kOnes) & kHigh; };
  const Word from43 = atLeast('+'), from44 = atLeast('+' + 1), from47 = atLeast('/'),
             from48 = atLeast('0'), from58 = atLeast('9' + 1), from61 = atLeast('='),
             from62 = atLeast('=' + 1), from65 = atLeast('A'), from91 = atLeast('Z' + 1),
             from97 = atLeast('a'), from123 = atLeast('z' + 1);
  // 0x80 + c plus the offset of c's class ('+' 19, '/' 16, digits 4, 'A'..'Z'
  // -65, 'a'..'z' -71), built up threshold by threshold: every byte ends within
  // 0..255, so the sum is exact byte by byte.
  const auto times = [](Word flags, Word k) { return (flags >> 7) * k; };
  return {
      withHigh + times(from43, 19) - times(from47, 3) - times(from48, 12) - times(from65, 69) -
          times(from97, 6),
      ((from43 ^ from44) | (from47 ^ from58) | (from65 ^ from91) | (from97 ^ from123)) & inRange,
      (from61 ^ from62) & inRange};
}

// One quad's 24 bits in the order its characters stand, from the low 32 bits
// of SortCharacters' words, and in bits 24..25 a status: 0 for a rejected quad,
// else 1 + the number of "=" at its end (whose bits are then not meant).
std::uint32_t DecodeQuad(std::uint32_t values, std::uint32_t valid, std::uint32_t pad) {
  // Accepted: every byte in the alphabet, but "=" in the last place or the
  // last two.
  const std::uint32_t pad2 = (pad >> 23) & 1, pad3 = pad >> 31;
  const std::uint32_t missing = ((valid | (pad & 0x80800000)) ^ 0x80808080) | (pad2 & ~pad3);
  const std::uint32_t accepted = ((missing | (0 - missing)) >> 31) ^ 1;
  const std::uint32_t group = (values & 0x3f) << 18 | (values & 0x3f00) << 4 |
                              (values & 0x3f0000) >> 10 | (values >> 24 & 0x3f);
  return ((0 - accepted) & (1 + pad2 + pad3)) << 24 | group;
}

// For public texts: each byte's value, -1 outside the alphabet, kPad for "=".
constexpr std::int8_t kPad = -2;
constexpr struct SixBitsTable {
  std::int8_t value[256];
  constexpr SixBitsTable() : value() {
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::int8_t& v : value) v = -1;
    for (int i = 0; i < 64; ++i)
      value[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::int8_t>(i);
    value[static_cast<std::uint8_t>('=')] = kPad;
  }
} kSixBits;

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
  std::uint32_t written = 0, at = 0;
  // Writes a decoded quad's bytes; false when the decoding ends there.
  const auto emit = [&](std::uint32_t decoded, std::uint32_t status) {
    output[written++] = static_cast<std::uint8_t>(decoded >> 16);
    if (status < 3) output[written++] = static_cast<std::uint8_t>(decoded >> 8);
    if (status < 2) output[written++] = static_cast<std::uint8_t>(decoded);
    return status == 1;
  };
  // Where the padding stands and whether a quad is accepted are public; the
  // values of the characters are not. Two quads at a time on 64-bit targets (on
  // 32-bit ones a 64-bit word is two, and code size counts): the second's status
  // is made public only where the first is accepted without padding.
  for (; sizeof(void*) >= 8 && length - at >= 8; at += 8) {
    const std::uint64_t eight =
        std::uint64_t{LoadLittleEndian32(bytes + at + 4)} << 32 | LoadLittleEndian32(bytes + at);
    const Characters<std::uint64_t> characters = SortCharacters(eight);
    const auto quad = [&](int half) {
      return DecodeQuad(static_cast<std::uint32_t>(characters.values >> half),
                        static_cast<std::uint32_t>(characters.valid >> half),
                        static_cast<std::uint32_t>(characters.pad >> half));
    };
    const std::uint32_t first = quad(0), second = quad(32);
    const std::uint32_t firstStatus = first >> 24;
    const std::uint32_t firstWhole = ((firstStatus ^ 1) - 1) >> 31;  // status 1
    const std::uint32_t statuses =
        Declassify(firstStatus | ((second >> 24) & (0 - firstWhole)) << 2);
    if (statuses == 0) return 0;
    if (!emit(first, statuses & 3)) return static_cast<std::int32_t>(written);
    if ((statuses >> 2) == 0) return 0;
    if (!emit(second, statuses >> 2)) return static_cast<std::int32_t>(written);
  }
  for (; length - at >= 4; at += 4) {
    const Characters<std::uint32_t> characters = SortCharacters(LoadLittleEndian32(bytes + at));
    const std::uint32_t decoded = DecodeQuad(characters.values, characters.valid, characters.pad);
    const std::uint32_t status = Declassify(decoded >> 24);
    if (status == 0) return 0;
    if (!emit(decoded, status)) return static_cast<std::int32_t>(written);
  }
  return length == at ? static_cast<std::int32_t>(written) : 0;
}

std::int32_t Base64DecodeVar(const char* text, std::uint32_t length, std::uint8_t* output) {
  if (static_cast<const void*>(text) == static_cast<const void*>(output)) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  std::uint32_t written = 0, at = 0;
  for (; length - at >= 4; at += 4) {
    const int v0 = kSixBits.value[bytes[at]], v1 = kSixBits.value[bytes[at + 1]],
              v2 = kSixBits.value[bytes[at + 2]], v3 = kSixBits.value[bytes[at + 3]];
    if ((v0 | v1 | v2 | v3) >= 0) {
      const int group = v0 << 18 | v1 << 12 | v2 << 6 | v3;
      output[written] = static_cast<std::uint8_t>(group >> 16);
      output[written + 1] = static_cast<std::uint8_t>(group >> 8);
      output[written + 2] = static_cast<std::uint8_t>(group);
      written += 3;
      continue;
    }
    // A padded quad, which ends the text, or a rejected one.
    if ((v0 | v1) < 0 || v3 != kPad || (v2 < 0 && v2 != kPad)) return 0;
    output[written++] = static_cast<std::uint8_t>((v0 << 2) | (v1 >> 4));
    if (v2 != kPad) output[written++] = static_cast<std::uint8_t>((v1 << 4) | (v2 >> 2));
    return static_cast<std::int32_t>(written);
  }
  return length == at ? static_cast<std::int32_t>(written) : 0;
}

std::int32_t Base64Decode(const char* text, std::uint8_t* output) {
  return Base64DecodeCounted(text, StringLength(text), output);
}

}  // namespace velmora
