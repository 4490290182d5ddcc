#pragma once

// Keys and signatures in the standard formats (PEM, DER) as the import
// commands read them, and how they say what is wrong with one.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "tools/velmora/formats/decoded.h"

namespace velmora::cli {

// A PEM or DER key or signature is read no further than this: an encrypted
// PKCS#8 key with explicit parameters is under 1 KiB, and a command holds two
// such buffers within the 16 KiB of stack the programs run in.
constexpr std::size_t kEncodedFileLimit = 4 * 1024;

// Reads all of the file `name` (standard input for "-" where `standardInput`
// allows it) into `buffer`, which has room for kEncodedFileLimit bytes; false,
// after a message in `status`, when it cannot be read, is not a regular file or
// is larger.
bool ReadEncodedFile(const std::string& name, std::span<char> buffer, std::size_t& size,
                     int& status, bool standardInput);

// The failure for a file that did not decode: "NAME is not WHAT: PROBLEM", or
// "... on velmora's curve: ..." for a foreign one.
int FailDecoded(const std::string& name, std::string_view what, formats::Decoded outcome,
                const std::string& problem);

}  // namespace velmora::cli
