#pragma once

// Buffers for key texts, wiped on every way out of the scope that holds them.
// Key texts never enter a std::string or a stream buffer, which would leave
// copies behind in freed memory. While one exists the process dumps no core
// and its pages stay out of swap (platform/secret_memory.h).

#include <cstddef>

#include "platform/secret_memory.h"

namespace velmora::cli {

// Overwrites `size` bytes with zeros through a volatile pointer, which the
// compiler may not drop as a dead store.
inline void WipeText(char* text, std::size_t size) {
  volatile char* bytes = text;
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

template <std::size_t N>
struct SecretText {
  char text[N] = {};
  SecretText() { platform::GuardSecretMemory(text, N); }
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { WipeText(text, N); }
};

// A SecretText in static storage, for buffers too large for the 16 KiB of
// stack the programs run in; wiped when the scope that borrows it ends. Each
// `Use` names one buffer, which only one scope at a time may borrow.
template <typename Use, std::size_t N>
struct StaticSecretText {
  char (&text)[N] = Storage().text;
  StaticSecretText() = default;
  StaticSecretText(const StaticSecretText&) = delete;
  StaticSecretText& operator=(const StaticSecretText&) = delete;
  ~StaticSecretText() { WipeText(text, N); }

 private:
  static SecretText<N>& Storage() {
    static SecretText<N> storage;
    return storage;
  }
};

}  // namespace velmora::cli
