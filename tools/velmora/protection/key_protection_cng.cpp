// Key protection with Windows' CNG (bcrypt.dll, Windows 7 and later).

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <climits>

#include "primitives/secure_wipe.h"
#include "tools/velmora/protection/key_protection.h"

namespace velmora::protection {
namespace {

// Any non-negative NTSTATUS, including informational codes, counts as success.
bool Succeeded(NTSTATUS status) {
  return status >= 0;
}

bool RunCbc(bool encrypt, std::span<const std::uint8_t, kAesKeyLength> key,
            std::span<const std::uint8_t, kAesBlock> iv, std::span<std::uint8_t> blocks) {
  // CNG takes ULONG lengths and, with no padding requested, only whole AES blocks.
  if (blocks.size() % kAesBlock != 0 || blocks.size() > ULONG_MAX) return false;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_KEY_HANDLE handle = nullptr;
  // CNG updates the IV it is given as it goes: it gets a copy.
  UCHAR chain[kAesBlock];
  for (std::size_t i = 0; i < kAesBlock; ++i) chain[i] = iv[i];
  ULONG written = 0;
  // The chain stops at the first step that fails; whatever handles were opened by then are
  // released below.
  bool done =
      Succeeded(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)) &&
      Succeeded(
          BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE,
                            reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                            sizeof BCRYPT_CHAIN_MODE_CBC, 0)) &&
      Succeeded(BCryptGenerateSymmetricKey(algorithm, &handle, nullptr, 0,
                                           const_cast<PUCHAR>(key.data()),
                                           static_cast<ULONG>(key.size()), 0));
  if (done) {
    const ULONG size = static_cast<ULONG>(blocks.size());
    // With no padding info and no flags CNG neither adds nor strips padding, so the output must be
    // exactly as long as the input.
    done = Succeeded(encrypt ? BCryptEncrypt(handle, blocks.data(), size, nullptr, chain,
                                             sizeof chain, blocks.data(), size, &written, 0)
                             : BCryptDecrypt(handle, blocks.data(), size, nullptr, chain,
                                             sizeof chain, blocks.data(), size, &written, 0)) &&
           written == size;
  }
  // The key object is destroyed before its algorithm provider is closed, on success and failure
  // alike.
  if (handle != nullptr) BCryptDestroyKey(handle);
  if (algorithm != nullptr) BCryptCloseAlgorithmProvider(algorithm, 0);
  SecureWipe(chain);
  return done;
}

}  // namespace

bool KeyProtectionAvailable() {
  return true;
}

bool DerivePassphraseKey(std::span<const char> passphrase, std::span<const std::uint8_t> salt,
                         std::uint32_t iterations, std::span<std::uint8_t, kAesKeyLength> key) {
  // Longer inputs would not fit CNG's ULONG lengths, so they fail rather than being cut short.
  if (passphrase.size() > ULONG_MAX || salt.size() > ULONG_MAX) return false;
  BCRYPT_ALG_HANDLE hmac = nullptr;
  // The HMAC flag gives the SHA-256 provider that BCryptDeriveKeyPBKDF2 uses as its pseudorandom
  // function.
  bool done = Succeeded(BCryptOpenAlgorithmProvider(&hmac, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG));
  // CNG takes no null pointer for an empty passphrase; a byte of room stands in.
  UCHAR empty = 0;
  if (done) {
    done = Succeeded(BCryptDeriveKeyPBKDF2(
        hmac,
        passphrase.empty() ? &empty
                           : reinterpret_cast<PUCHAR>(const_cast<char*>(passphrase.data())),
        static_cast<ULONG>(passphrase.size()), const_cast<PUCHAR>(salt.data()),
        static_cast<ULONG>(salt.size()), iterations, key.data(), static_cast<ULONG>(key.size()),
        0));
  }
  // The provider is closed whether or not the derivation succeeded.
  if (hmac != nullptr) BCryptCloseAlgorithmProvider(hmac, 0);
  return done;
}

bool EncryptBlocks(std::span<const std::uint8_t, kAesKeyLength> key,
                   std::span<const std::uint8_t, kAesBlock> iv, std::span<std::uint8_t> blocks) {
  return RunCbc(true, key, iv, blocks);
}

bool DecryptBlocks(std::span<const std::uint8_t, kAesKeyLength> key,
                   std::span<const std::uint8_t, kAesBlock> iv, std::span<std::uint8_t> blocks) {
  return RunCbc(false, key, iv, blocks);
}

bool FillRandom(std::span<std::uint8_t> bytes) {
  // A null algorithm handle with BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the system's
  // generator.
  return bytes.size() <= ULONG_MAX &&
         Succeeded(BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                   BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

}  // namespace velmora::protection
