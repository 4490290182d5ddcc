#include "primitives/rc4.h"

#include <utility>

#include "primitives/secure_wipe.h"

namespace velmora {

Rc4State rc4State;

void Rc4SetKey(const std::uint8_t* key, std::uint32_t keyLength) {
  if (keyLength == 0) return;
  std::uint8_t* s = rc4State.s;
  for (unsigned k = 0; k < 256; ++k) s[k] = static_cast<std::uint8_t>(k);
  std::uint8_t j = 0;
  for (std::uint32_t i = 0; i < 256; ++i) {
    j = static_cast<std::uint8_t>(j + s[i] + key[i % keyLength]);
    std::swap(s[i], s[j]);
  }
  // j is derived from the key; it dies here with the stack frame and holds one byte.
}

void Rc4Crypt(std::uint8_t* buffer, std::uint32_t length) {
  std::uint8_t* s = rc4State.s;
  // Indices and swapped values in full registers, masked to a byte: with
  // byte-wide locals the compiler adds zero-extensions to every step's chain
  // of dependent loads (about 12% slower).
  unsigned i = 0;
  unsigned j = 0;
  for (std::uint32_t n = 0; n < length; ++n) {
    i = (i + 1) & 0xff;
    const unsigned si = s[i];
    j = (j + si) & 0xff;
    const unsigned sj = s[j];
    s[i] = static_cast<std::uint8_t>(sj);
    s[j] = static_cast<std::uint8_t>(si);
    buffer[n] ^= s[(si + sj) & 0xff];
  }
}

void Rc4Wipe() {
  SecureWipe(rc4State);
}

}  // namespace velmora
