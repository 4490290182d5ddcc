// A build with no cryptography library for key protection: plain keys only.

#include "tools/velmora/protection/key_protection.h"

namespace velmora::protection {

// ChooseNewKeyProtection and ReadProtectedKey check this and report the missing library.
bool KeyProtectionAvailable() {
  return false;
}

// Like each function below, it only returns false, so a caller that reaches it sees an ordinary
// failure.
bool DerivePassphraseKey(std::span<const char>, std::span<const std::uint8_t>, std::uint32_t,
                         std::span<std::uint8_t, kAesKeyLength>) {
  return false;
}

bool EncryptBlocks(std::span<const std::uint8_t, kAesKeyLength>,
                   std::span<const std::uint8_t, kAesBlock>, std::span<std::uint8_t>) {
  return false;
}

bool DecryptBlocks(std::span<const std::uint8_t, kAesKeyLength>,
                   std::span<const std::uint8_t, kAesBlock>, std::span<std::uint8_t>) {
  return false;
}

bool FillRandom(std::span<std::uint8_t>) {
  return false;
}

}  // namespace velmora::protection
