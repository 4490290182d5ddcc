#pragma once

// Carving a fuzz input into the texts and bytes a target passes on, each in a
// heap block of exactly its own size, so AddressSanitizer sees a read even one
// byte past the end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace velmora::fuzz {

// The input up to its first newline (all of it if there is none); `input` keeps
// what follows the newline.
inline std::string_view NextField(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view field = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return field;
}

// `bytes` and a NUL. An embedded NUL ends the text early, as it would for a host.
inline std::unique_ptr<char[]> ExactText(std::string_view bytes) {
  auto text = std::make_unique<char[]>(bytes.size() + 1);
  std::memcpy(text.get(), bytes.data(), bytes.size());
  text[bytes.size()] = '\0';
  return text;
}

// `bytes` with nothing after them; null for none, as a host passes the empty message.
inline std::unique_ptr<std::uint8_t[]> ExactBytes(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace velmora::fuzz
