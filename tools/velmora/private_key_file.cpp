/*
 * Reads private key files into a PrivateKey and prepares new ones for writing. ReadPrivateKey
 * loads the file whole. Text that does not look like PEM goes to TextFromContent, and PEM goes to
 * ReadPemKey. There an encrypted key is only checked, then kept as DER in `key.encrypted` with
 * `locked` set, while unencrypted SEC 1 and PKCS#8 keys are decoded at once. UnlockPrivateKey must
 * follow ReadPrivateKey: it parses that kept DER again, gets the passphrase and decrypts. Both
 * decoding paths end in TakeKey. CompletePublicKey, FormatPrivateKeyFile and
 * ChooseNewKeyProtection serve commands that write a new key.
 */
#include "tools/velmora/private_key_file.h"

#include <cstdint>
#include <cstring>

#include "platform/small_file.h"
#include "tools/velmora/encoded_input.h"
#include "tools/velmora/formats/ec_private_key.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/protection/key_protection.h"
#include "tools/velmora/protection/protected_key.h"
#include "tools/velmora/public_key_of.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

// PemDecode accepts only these labels, and the label it found chooses how the DER is read.
constexpr std::string_view kEncryptedLabel = "ENCRYPTED PRIVATE KEY";
constexpr std::string_view kPkcs8Label = "PRIVATE KEY";
constexpr std::string_view kSec1Label = "EC PRIVATE KEY";
constexpr std::string_view kWhat = "a private key";

// The key and public key of `decoded` as texts, checked to belong together.
bool TakeKey(const std::string& name, const formats::PrivateKeyBytes& decoded, PrivateKey& key,
             int& status) {
  // The private text is always stored. Without a public key in the file, publicKnown is left as it
  // was for CompletePublicKey to fill.
  formats::PrivateKeyToText(decoded.d, key.text.text);
  if (!decoded.hasPublicKey) return true;
  formats::PublicKeyToText(decoded.q, key.publicKey);
  // A file whose stored public key does not match the one computed from its private key is
  // refused.
  if (!KeysBelongTogether(key.text.text, key.publicKey)) {
    status = Fail(name + " holds a public key that does not belong to its private key");
    return false;
  }
  key.publicKnown = true;
  // The id is derived from the public key text, passed with a length one less than its buffer.
  key.id = KeyIdOf({key.publicKey, VELMORA_PUBLIC_KEY_BUFFER - 1});
  return true;
}

// A PEM key file: protected (kept locked), or one of the unencrypted forms.
bool ReadPemKey(const std::string& name, std::string_view content, PrivateKey& key, int& status) {
  // PEM decodes straight into `key.encrypted`, so a protected key's DER is already where
  // UnlockPrivateKey expects it; unencrypted DER lands in the same buffer.
  auto* bytes = reinterpret_cast<std::uint8_t*>(key.encrypted.text);
  constexpr std::string_view kLabels[] = {kEncryptedLabel, kPkcs8Label, kSec1Label};
  std::string_view label;
  std::size_t length = 0;
  std::string problem;
  const formats::Decoded pem = formats::PemDecode(
      content, kLabels, {bytes, sizeof key.encrypted.text}, length, label, problem);
  if (pem != formats::Decoded::ok) {
    status = FailDecoded(name, kWhat, pem, problem);
    return false;
  }
  if (label == kEncryptedLabel) {
    protection::ProtectedKey encrypted;
    // Only the structure is checked here. The parsed ProtectedKey is dropped, and UnlockPrivateKey
    // parses the kept bytes again.
    switch (protection::ReadProtectedKey({bytes, length}, encrypted, problem)) {
      case protection::Opened::ok:
        key.locked = true;
        key.encryptedSize = length;
        return true;
      case protection::Opened::malformed:
        status = FailDecoded(name, "a protected private key", formats::Decoded::malformed, problem);
        return false;
      // Any other outcome is reported with the problem text as given.
      default:
        status = Fail(name + ": " + problem);
        return false;
    }
  }
  formats::PrivateKeyBytes decoded;
  // An "EC PRIVATE KEY" label means SEC 1; "PRIVATE KEY" means PKCS#8 PrivateKeyInfo.
  const formats::Decoded read =
      label == kSec1Label ? formats::ReadEcPrivateKey({bytes, length}, decoded, problem)
                          : formats::ReadPrivateKeyInfo({bytes, length}, decoded, problem);
  if (read != formats::Decoded::ok) {
    status = FailDecoded(name, kWhat, read, problem);
    return false;
  }
  return TakeKey(name, decoded, key, status);
}

}  // namespace

bool KeysBelongTogether(const char* privateKey, const char* publicKey) {
  char computed[VELMORA_PUBLIC_KEY_BUFFER];
  // False as well when PublicKeyOf rejects the private key; the comparison covers at most the
  // whole public key buffer.
  return PublicKeyOf(privateKey, computed) &&
         std::strncmp(computed, publicKey, VELMORA_PUBLIC_KEY_BUFFER) == 0;
}

bool ReadPrivateKey(const std::string& name, PrivateKey& key, int& status) {
  StaticSecretText<struct KeyFileBuffer, kEncodedFileLimit> file;
  std::size_t size = 0;
  bool othersHaveAccess = false;
  platform::SystemError error = 0;
  const platform::FileOpen opened = platform::ReadSmallFile(
      name.c_str(), file.text, sizeof file.text, size, othersHaveAccess, error);
  if (opened != platform::FileOpen::opened) {
    status = FailToOpen(name, opened, error,
                        name + " does not hold a private key (it is larger than " +
                            std::to_string(kEncodedFileLimit) + " bytes)");
    return false;
  }
  const std::string_view content(file.text, size);
  // Non-PEM content is handed on with othersHaveAccess, and that path fills `key.text` and
  // `key.id`.
  if (!formats::LooksLikePem(content)) {
    return TextFromContent(name, content, TextKind::privateKey, othersHaveAccess, key.text.text,
                           sizeof key.text.text, key.id, status);
  }
  // As for a plain key: a protected one others can read is theirs to guess at.
  if (othersHaveAccess) {
    status = FailOpenToOthers(name);
    return false;
  }
  return ReadPemKey(name, content, key, status);
}

bool UnlockPrivateKey(const std::string& name, const Options& options, PrivateKey& key,
                      int& status) {
  // A plain key, or one already unlocked, needs no passphrase.
  if (!key.locked) return true;
  protection::ProtectedKey encrypted;
  std::string problem;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.encrypted.text);
  // The DER kept by ReadPemKey is parsed again to rebuild the ProtectedKey that decryption needs.
  if (protection::ReadProtectedKey({bytes, key.encryptedSize}, encrypted, problem) !=
      protection::Opened::ok) {
    status = Fail(name + ": " + problem);
    return false;
  }
  Passphrase passphrase;
  // The sources are --passphrase-file, VELMORA_PASSPHRASE_FD, then the terminal.
  if (!ReadPassphrase(options, kPassphraseSource, name, passphrase, status)) return false;
  formats::PrivateKeyBytes decoded;
  switch (protection::DecryptProtectedKey(encrypted, passphrase.View(), decoded, problem)) {
    case protection::Opened::ok:
      // `locked` is cleared before TakeKey, so a key whose stored public key mismatches is no
      // longer marked locked when that fails.
      key.locked = false;
      return TakeKey(name, decoded, key, status);
    case protection::Opened::wrongPassphrase:
      status = Fail("wrong passphrase for " + name + " (or its encrypted part is damaged)");
      return false;
    case protection::Opened::foreign:
      status = FailDecoded(name, kWhat, formats::Decoded::foreign, problem);
      return false;
    default:
      status = Fail(name + ": " + problem);
      return false;
  }
}

bool ReadAndUnlockPrivateKey(const std::string& name, const Options& options, PrivateKey& key,
                             int& status) {
  // The unlock runs only after a successful read.
  return ReadPrivateKey(name, key, status) && UnlockPrivateKey(name, options, key, status);
}

// Every read failure gives a plain false with no message.
bool IsPemPrivateKeyFile(const std::string& name) {
  StaticSecretText<struct PemProbeBuffer, kEncodedFileLimit> file;
  std::size_t size = 0;
  bool othersHaveAccess = false;
  platform::SystemError error = 0;
  if (platform::ReadSmallFile(name.c_str(), file.text, sizeof file.text, size, othersHaveAccess,
                              error) != platform::FileOpen::opened) {
    return false;
  }
  const std::string_view content(file.text, size);
  // "PRIVATE KEY-----" ends the BEGIN and END lines of all three labels ReadPemKey accepts.
  return formats::LooksLikePem(content) &&
         content.find("PRIVATE KEY-----") != std::string_view::npos;
}

bool CompletePublicKey(const std::string& name, PrivateKey& key, int& status) {
  if (key.publicKnown) return true;
  // A private key the library cannot multiply is reported as not a valid one.
  if (!PublicKeyOf(key.text.text, key.publicKey)) {
    status = Fail(name + " does not hold a valid private key");
    return false;
  }
  key.publicKnown = true;
  key.id = KeyIdOf({key.publicKey, VELMORA_PUBLIC_KEY_BUFFER - 1});
  return true;
}

bool FormatPrivateKeyFile(const PrivateKey& key, const Passphrase* passphrase, PrivateKeyFile& file,
                          int& status) {
  // Without a passphrase the key is written in the plain text form, which needs only its text and
  // id.
  if (passphrase == nullptr) {
    file.size = FormatTextFile(TextKind::privateKey, key.id,
                               {key.text.text, VELMORA_PRIVATE_KEY_BUFFER - 1}, file.bytes.text);
    return true;
  }
  formats::PrivateKeyBytes bytes;
  // Protection needs both parts as bytes, so the public key text must be filled in first, as
  // CompletePublicKey does.
  if (!formats::PrivateKeyFromText(key.text.text, bytes.d) ||
      !formats::PublicKeyFromText(key.publicKey, bytes.q)) {
    status = Fail("the key to protect is not whole");
    return false;
  }
  // ProtectPrivateKey refuses a key without this flag.
  bytes.hasPublicKey = true;
  std::string pem;
  if (!protection::ProtectPrivateKey(bytes, passphrase->View(), pem) ||
      pem.size() > sizeof file.bytes.text) {
    status = Fail("the platform's cryptography failed to protect the key");
    return false;
  }
  std::memcpy(file.bytes.text, pem.data(), pem.size());
  file.size = pem.size();
  return true;
}

bool ChooseNewKeyProtection(const Options& options, std::string_view command, bool& protect,
                            Passphrase& passphrase, int& status) {
  // Protection is the default; only --no-passphrase turns it off.
  protect = !options.Has(kNoPassphraseOption.name);
  if (!protect) {
    // With protection off, `passphrase` is left untouched, and naming a passphrase file as well is
    // a usage error.
    if (options.Has(kPassphraseFileOption.name)) {
      status = UsageError("--no-passphrase and --passphrase-file contradict each other",
                          std::string(command) + " ");
      return false;
    }
    return true;
  }
  // This build check comes before any prompt, so nobody is asked for a passphrase that could not
  // be used.
  if (!protection::KeyProtectionAvailable()) {
    status = Fail(
        "this velmora was built without key protection (OpenSSL's libcrypto), so it "
        "cannot protect the key with a passphrase; --no-passphrase writes it without "
        "one");
    return false;
  }
  // A new key reads the same --passphrase-file and VELMORA_PASSPHRASE_FD as an existing one, not
  // the "new" sources.
  return ReadNewPassphrase(options, kPassphraseSource, command, passphrase, status);
}

}  // namespace velmora::cli
