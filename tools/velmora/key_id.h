#pragma once

// Key ids: the first 8 bytes of SHA-1 of a public key's text, written as 16
// upper-case hex digits. Key and signature files name theirs on the first line.

#include <cstddef>
#include <string_view>

namespace velmora::cli {

constexpr std::size_t kKeyIdDigits = 16;

// A key id's digits and a NUL; empty when unknown (a bare private key or
// signature text carries none).
struct KeyId {
  char digits[kKeyIdDigits + 1] = {};
  bool Known() const { return digits[0] != '\0'; }
  std::string_view View() const { return {digits, Known() ? kKeyIdDigits : 0}; }
};

KeyId KeyIdOf(std::string_view publicKeyText);

// Reads a key id written in hex, either case; false when `text` is not one.
bool ParseKeyId(std::string_view text, KeyId& id);

}  // namespace velmora::cli
