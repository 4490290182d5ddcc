// velmora import-private FILE NAME [--no-passphrase | --passphrase-file FILE]
// [--force]: an unencrypted EC private key in PEM (SEC 1 "EC PRIVATE KEY" or
// PKCS#8 "PRIVATE KEY") on velmora's curve as the key pair NAME.key and
// NAME.pub, written as keygen writes them.

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/velmora/commands.h"
#include "tools/velmora/encoded_input.h"
#include "tools/velmora/formats/ec_private_key.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/key_pair_files.h"
#include "tools/velmora/private_key_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

// options is later handed whole to WriteNewKeyPair, along with force, and the passphrase choice
// travels with it.
constexpr OptionSpec kImportPrivateOptions[] = {
    {"--force", "", ""}, kNoPassphraseOption, kPassphraseFileOption};
constexpr std::string_view kWhat = "a PEM EC private key";
constexpr std::string_view kSec1Label = "EC PRIVATE KEY";
constexpr std::string_view kPkcs8Label = "PRIVATE KEY";
// This label is accepted by PemDecode only so that an encrypted key gets its own message below,
// not a decoding failure.
constexpr std::string_view kEncryptedLabel = "ENCRYPTED PRIVATE KEY";

}  // namespace

int RunImportPrivate(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "import-private", kImportPrivateOptions, options, status)) {
    return status;
  }
  // An empty NAME is refused here, before KeyPairNamesOf sees it.
  if (options.operands.size() != 2 || options.operands[1].empty()) {
    return UsageError("import-private takes FILE and NAME", "import-private ");
  }
  const std::string& name = options.operands[0];
  const bool force = options.Has("--force");
  KeyPairNames names;
  if (!KeyPairNamesOf(options.operands[1], names)) {
    return UsageError(
        "import-private NAME must end in a file's name: \"" + options.operands[1] + "\" does not",
        "import-private ");
  }
  // The key pair's names are checked before the key file is read, so a clash with existing files
  // fails before any decoding.
  status = CheckKeyPairNames(names, force, "import-private");
  if (status != kSuccess) return status;

  // Both the PEM text and the DER decoded from it hold the private key, so each sits in a
  // StaticSecretText of kEncodedFileLimit bytes; the different struct tags make the two buffers
  // different types.
  StaticSecretText<struct KeyFileBuffer, kEncodedFileLimit> file;
  std::size_t size = 0;
  if (!ReadEncodedFile(name, {file.text, sizeof file.text}, size, status, false)) return status;
  const std::string_view text(file.text, size);
  // Only PEM is taken: input without a BEGIN line is refused before PemDecode runs.
  if (!formats::LooksLikePem(text)) {
    return Fail(name + " is not " + std::string(kWhat) + " (it has no -----BEGIN line)");
  }
  StaticSecretText<struct KeyDerBuffer, kEncodedFileLimit> der;
  auto* bytes = reinterpret_cast<std::uint8_t*>(der.text);
  constexpr std::string_view kLabels[] = {kSec1Label, kPkcs8Label, kEncryptedLabel};
  std::string_view label;
  std::size_t length = 0;
  std::string problem;
  // PemDecode accepts any of the three labels, writes the DER into der's bytes, and reports its
  // length and the label it matched; problem carries the detail that FailDecoded reports.
  const formats::Decoded pem =
      formats::PemDecode(text, kLabels, {bytes, sizeof der.text}, length, label, problem);
  if (pem != formats::Decoded::ok) return FailDecoded(name, kWhat, pem, problem);
  if (label == kEncryptedLabel) {
    return Fail(name +
                " is protected by a passphrase: velmora signs with it as it is, and "
                "\"velmora public " +
                name + "\" writes its public key");
  }
  formats::PrivateKeyBytes decoded;
  // The label picks the parser: "EC PRIVATE KEY" is read as SEC 1, and the one label left after
  // the encrypted case, "PRIVATE KEY", is read as PKCS#8.
  const formats::Decoded read =
      label == kSec1Label ? formats::ReadEcPrivateKey({bytes, length}, decoded, problem)
                          : formats::ReadPrivateKeyInfo({bytes, length}, decoded, problem);
  if (read != formats::Decoded::ok) return FailDecoded(name, kWhat, read, problem);

  PrivateKey key;
  formats::PrivateKeyToText(decoded.d, key.text.text);
  // A public point in the file is kept only if it belongs to the private scalar; without one, the
  // public half is left to CompletePublicKey.
  if (decoded.hasPublicKey) {
    formats::PublicKeyToText(decoded.q, key.publicKey);
    if (!KeysBelongTogether(key.text.text, key.publicKey)) {
      return Fail(name + " holds a public key that does not belong to its private key");
    }
    key.publicKnown = true;
    // The key id comes from the kPublicKeyLength characters of the public key's text, as keygen
    // derives it.
    key.id = KeyIdOf({key.publicKey, kPublicKeyLength});
  } else if (!CompletePublicKey(name, key, status)) {
    return status;
  }
  return WriteNewKeyPair(names, key, options, "import-private", force);
}

}  // namespace velmora::cli
