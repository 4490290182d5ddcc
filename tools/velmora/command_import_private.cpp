// velmora import-private FILE NAME [--force]: an unencrypted EC private key in
// PEM (SEC 1 "EC PRIVATE KEY" or PKCS#8 "PRIVATE KEY") on velmora's curve as the
// key pair NAME.key and NAME.pub, written as keygen writes them.

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/velmora.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/encoded_input.h"
#include "tools/velmora/formats/ec_private_key.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/key_pair_files.h"
#include "tools/velmora/report.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kImportPrivateOptions[] = {{"--force", "", ""}};
constexpr std::string_view kWhat = "a PEM EC private key";
constexpr std::string_view kSec1Label = "EC PRIVATE KEY";
constexpr std::string_view kPkcs8Label = "PRIVATE KEY";
constexpr std::string_view kEncryptedLabel = "ENCRYPTED PRIVATE KEY";

// Whether `publicKey` belongs to `privateKey`: a signature by the one must
// verify under the other. The library checks the private key's range too.
bool KeysMatch(const char* privateKey, const char* publicKey) {
  constexpr char kProbe[] = "velmora import-private";
  char signature[VELMORA_SIGNATURE_BUFFER];
  return ECDSA_Sign(privateKey, kProbe, sizeof kProbe - 1, signature) == 1 &&
         ECDSA_Verify(publicKey, kProbe, sizeof kProbe - 1, signature) == 1;
}

}  // namespace

int RunImportPrivate(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "import-private", kImportPrivateOptions, options, status)) {
    return status;
  }
  if (options.operands.size() != 2 || options.operands[1].empty()) {
    return UsageError("import-private takes FILE and NAME", "import-private ");
  }
  const std::string& name = options.operands[0];
  const bool force = options.Has("--force");
  const KeyPairNames names = KeyPairNamesOf(options.operands[1]);
  status = CheckKeyPairNames(names, force);
  if (status != kSuccess) return status;

  SecretText<kEncodedFileLimit> file;
  std::size_t size = 0;
  if (!ReadEncodedFile(name, {file.text, sizeof file.text}, size, status, false)) return status;
  const std::string_view text(file.text, size);
  if (!formats::LooksLikePem(text)) {
    return Fail(name + " is not " + std::string(kWhat) + " (it has no -----BEGIN line)");
  }
  SecretText<kEncodedFileLimit> der;
  auto* bytes = reinterpret_cast<std::uint8_t*>(der.text);
  constexpr std::string_view kLabels[] = {kSec1Label, kPkcs8Label, kEncryptedLabel};
  std::string_view label;
  std::size_t length = 0;
  std::string problem;
  const formats::Decoded pem =
      formats::PemDecode(text, kLabels, {bytes, sizeof der.text}, length, label, problem);
  if (pem != formats::Decoded::ok) return FailDecoded(name, kWhat, pem, problem);
  if (label == kEncryptedLabel) {
    return Fail(name + " is encrypted; decrypt it first (openssl pkey -in " + name +
                " -out PLAIN.pem)");
  }
  formats::PrivateKeyBytes key;
  const formats::Decoded decoded = label == kSec1Label
                                       ? formats::ReadEcPrivateKey({bytes, length}, key, problem)
                                       : formats::ReadPrivateKeyInfo({bytes, length}, key, problem);
  if (decoded != formats::Decoded::ok) return FailDecoded(name, kWhat, decoded, problem);
  if (!key.hasPublicKey) {
    return Fail(name + " holds no public key beside its private key (openssl ec -in " + name +
                " -out WITH_PUBLIC.pem writes one that does)");
  }

  SecretText<VELMORA_PRIVATE_KEY_BUFFER> privateKey;
  formats::PrivateKeyToText(key.d, privateKey.text);
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  formats::PublicKeyToText(key.q, publicKey);
  if (!KeysMatch(privateKey.text, publicKey)) {
    return Fail(name + " holds a public key that does not belong to its private key");
  }
  const KeyId id = KeyIdOf({publicKey, kPublicKeyLength});
  char publicFile[kTextFileSize];
  const std::size_t publicSize =
      FormatTextFile(TextKind::publicKey, id, {publicKey, kPublicKeyLength}, publicFile);
  SecretText<kTextFileSize> privateFile;
  const std::size_t privateSize = FormatTextFile(
      TextKind::privateKey, id, {privateKey.text, kPrivateKeyLength}, privateFile.text);
  return WriteKeyPairFiles(names, publicFile, publicSize, privateFile.text, privateSize, force);
}

}  // namespace velmora::cli
