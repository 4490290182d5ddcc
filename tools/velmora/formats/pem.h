#pragma once

// PEM (RFC 7468): DER in base64 between "-----BEGIN LABEL-----" and
// "-----END LABEL-----" lines.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tools/velmora/formats/decoded.h"

namespace velmora::formats {

// `der` as a PEM block, 64 characters a line, each line ending in "\n". For
// what is no secret: the text is an ordinary string.
std::string PemEncode(std::string_view label, std::span<const std::uint8_t> der);

// Whether `text` holds a "-----BEGIN " line at all.
bool LooksLikePem(std::string_view text);

// Decodes into `der` the first block of `text` whose label is one of `labels`,
// and says which in `label`; other blocks, and text around them, are passed
// over, as OpenSSL does. Whitespace inside the base64 is ignored. The bytes go
// straight into `der`, through no other buffer, so a caller that wipes `der`
// wipes the key they may hold. Errors: no such block (foreign, naming the
// labels that are there), or a block without its end line, with headers, or
// with text that is not base64 (malformed, or unsupported for OpenSSL's
// traditional encryption).
Decoded PemDecode(std::string_view text, std::span<const std::string_view> labels,
                  std::span<std::uint8_t> der, std::size_t& size, std::string_view& label,
                  std::string& problem);

}  // namespace velmora::formats
