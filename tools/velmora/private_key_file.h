#pragma once

// Private key files in either form: plain, velmora's text ("velmora private key
// KEYID" and the 24-character text, or the bare text), or protected, PEM
// "ENCRYPTED PRIVATE KEY" (PKCS#8, PBES2) as velmora and OpenSSL write it.
// Unencrypted PEM keys (SEC 1, PKCS#8) are read too.

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/velmora.h"
#include "tools/velmora/encoded_input.h"
#include "tools/velmora/key_id.h"
#include "tools/velmora/options.h"
#include "tools/velmora/passphrase.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {

// The DER of a key in PEM, read no further than this: OpenSSL's protected
// PKCS#8 key with explicit parameters is under 600 bytes.
constexpr std::size_t kProtectedKeyLimit = 1536;

// One at a time: a command holds one private key.
struct PrivateKey {
  SecretText<VELMORA_PRIVATE_KEY_BUFFER> text;  // empty while locked
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER] = {};
  bool publicKnown = false;
  KeyId id;  // as the file names it, or of the public key once known
  // A protected key as read, until UnlockPrivateKey decrypts it.
  bool locked = false;
  StaticSecretText<struct LockedKeyBuffer, kProtectedKeyLimit> encrypted;  // DER
  std::size_t encryptedSize = 0;
};

// Reads the private key file `name`. A protected key stays locked: its
// structure is checked, its passphrase not yet asked. False, after a message
// in `status`, for a file that cannot be read, holds no private key on
// velmora's curve or is open to other users.
bool ReadPrivateKey(const std::string& name, PrivateKey& key, int& status);

// Decrypts a locked key with its passphrase from `options`' file, the
// environment's descriptor or the terminal; nothing to do for a plain one.
// False, after a message in `status`, when there is no passphrase or it is
// wrong.
bool UnlockPrivateKey(const std::string& name, const Options& options, PrivateKey& key,
                      int& status);

// ReadPrivateKey, then UnlockPrivateKey.
bool ReadAndUnlockPrivateKey(const std::string& name, const Options& options, PrivateKey& key,
                             int& status);

// Whether `name` is a readable file holding a PEM private key (protected or
// not); false for anything else, which the caller then reads its own way.
bool IsPemPrivateKeyFile(const std::string& name);

// Makes the public key known: from the library's multiplication where the
// file did not hold it.
bool CompletePublicKey(const std::string& name, PrivateKey& key, int& status);

// Whether `publicKey` is the public key of `privateKey`, a value in 1..n-1:
// d*G by the library's constant-time multiplication, which needs no random
// numbers.
bool KeysBelongTogether(const char* privateKey, const char* publicKey);

// What a new private key file holds: the plain form, or with a passphrase
// the protected one.
struct PrivateKeyFile {
  SecretText<1024> bytes;
  std::size_t size = 0;
};

// The new key file for `key` (its public key known), protected by `passphrase`
// unless that is null. False, after a message in `status`, when protecting
// failed.
bool FormatPrivateKeyFile(const PrivateKey& key, const Passphrase* passphrase, PrivateKeyFile& file,
                          int& status);

// For a command that writes a new private key: `protect` unless
// --no-passphrase, and then the passphrase, from --passphrase-file,
// VELMORA_PASSPHRASE_FD or asked twice on the terminal. False, after a message
// in `status`, when there is none, or this build cannot protect keys.
bool ChooseNewKeyProtection(const Options& options, std::string_view command, bool& protect,
                            Passphrase& passphrase, int& status);

// The options of such a command.
constexpr OptionSpec kNoPassphraseOption = {"--no-passphrase", "", ""};

}  // namespace velmora::cli
