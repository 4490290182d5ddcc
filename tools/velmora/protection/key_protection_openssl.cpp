// Key protection with OpenSSL's libcrypto.

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "tools/velmora/protection/key_protection.h"

namespace velmora::protection {
namespace {

bool RunCbc(bool encrypt, std::span<const std::uint8_t, kAesKeyLength> key,
            std::span<const std::uint8_t, kAesBlock> iv, std::span<std::uint8_t> blocks) {
  // EVP takes int lengths, and with padding off it accepts only whole blocks.
  if (blocks.size() % kAesBlock != 0 || blocks.size() > INT_MAX) return false;
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // Failing to allocate a context counts as failing to run the cipher.
  if (context == nullptr) return false;
  int written = 0, last = 0;
  // In place: EVP allows the output to be the input for CBC. The context's
  // copy of the key schedule is wiped by EVP_CIPHER_CTX_free.
  const bool done =
      EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) == 1 &&
      EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
      EVP_CipherUpdate(context, blocks.data(), &written, blocks.data(),
                       static_cast<int>(blocks.size())) == 1 &&
      EVP_CipherFinal_ex(context, blocks.data() + written, &last) == 1 &&
      static_cast<std::size_t>(written + last) == blocks.size();
  // The context is freed whether or not the cipher steps succeeded.
  EVP_CIPHER_CTX_free(context);
  return done;
}

}  // namespace

bool KeyProtectionAvailable() {
  return true;
}

bool DerivePassphraseKey(std::span<const char> passphrase, std::span<const std::uint8_t> salt,
                         std::uint32_t iterations, std::span<std::uint8_t, kAesKeyLength> key) {
  // All three values are cast to int below, so larger ones fail instead of wrapping.
  if (passphrase.size() > INT_MAX || salt.size() > INT_MAX || iterations > INT_MAX) return false;
  return PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()), salt.data(),
                           static_cast<int>(salt.size()), static_cast<int>(iterations),
                           EVP_sha256(), static_cast<int>(key.size()), key.data()) == 1;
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
  // RAND_bytes returns 1 only on success.
  return bytes.size() <= INT_MAX && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

}  // namespace velmora::protection
