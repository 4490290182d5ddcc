#pragma once

// The platform's cryptography for passphrase-protected key files: PBKDF2 with
// HMAC-SHA256, AES-256 in CBC mode, random bytes. None of it is written here:
// on Windows it is CNG (bcrypt.dll), elsewhere OpenSSL's libcrypto where the
// build found it. A build without either has none, and says so.

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora::protection {

constexpr std::size_t kAesKeyLength = 32;
constexpr std::size_t kAesBlock = 16;

// Whether this build can protect and open keys; when not, what it lacks.
bool KeyProtectionAvailable();

// key := PBKDF2-HMAC-SHA256(passphrase, salt, iterations), 32 bytes.
bool DerivePassphraseKey(std::span<const char> passphrase, std::span<const std::uint8_t> salt,
                         std::uint32_t iterations, std::span<std::uint8_t, kAesKeyLength> key);

// AES-256-CBC over whole blocks, in place, without padding (the caller pads).
bool EncryptBlocks(std::span<const std::uint8_t, kAesKeyLength> key,
                   std::span<const std::uint8_t, kAesBlock> iv, std::span<std::uint8_t> blocks);
bool DecryptBlocks(std::span<const std::uint8_t, kAesKeyLength> key,
                   std::span<const std::uint8_t, kAesBlock> iv, std::span<std::uint8_t> blocks);

// Fresh random bytes from the platform's generator, for salts and IVs.
bool FillRandom(std::span<std::uint8_t> bytes);

}  // namespace velmora::protection
