#pragma once

#include <cstdint>

namespace velmora {

// Base64 of RFC 4648 ("A-Za-z0-9+/", "=" padding, no whitespace): the text form of
// keys and signatures. Neither routine knows about keys; callers check lengths.

// Writes 4 characters per started group of 3 bytes of `input`, then a NUL, into
// `output` (room: 4 * ceil(count / 3) + 1 bytes) and returns the characters written,
// NUL not counted. count <= 0 writes only the NUL. Unused low bits before "=" are 0.
// If input == output, writes a NUL there and returns 0. Constant time in the bytes.
std::int32_t Base64Encode(const std::uint8_t* input, std::int32_t count, char* output);

// Decodes the NUL-terminated `text` in quads into `output` (room: 3 bytes per 4
// characters, padding included) and returns the bytes written, or 0 when the text
// is rejected: a partial quad, a character outside the alphabet, "=" other than in
// the last one or two places of a quad. Text after a padded quad is ignored; unused
// low bits before "=" are ignored. Bytes of quads before a rejected one stay written.
// If text and output are the same address, returns 0 and writes nothing.
// Measures the text first (StringLength), then decodes it as Base64DecodeCounted.
std::int32_t Base64Decode(const char* text, std::uint8_t* output);

// Base64Decode of the `length` characters at `text`, for a caller that has
// measured the text already: no NUL is looked for (a NUL among them is a
// character outside the alphabet). Constant time in the values of the characters
// of accepted quads; stops at the first rejected quad.
std::int32_t Base64DecodeCounted(const char* text, std::uint32_t length, std::uint8_t* output);

// Base64DecodeCounted for a text that holds nothing secret (a public key, a
// signature): the same results, in variable time, from a table indexed by the
// characters.
std::int32_t Base64DecodeVar(const char* text, std::uint32_t length, std::uint8_t* output);

}  // namespace velmora
