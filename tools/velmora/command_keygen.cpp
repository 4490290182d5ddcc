// velmora keygen NAME[.key|.pub] [--no-passphrase | --passphrase-file FILE] [--force]:
// a new key pair in NAME.key (mode 0600), protected by a passphrase unless
// --no-passphrase, and NAME.pub, both or neither.

#include <string>

#include "lib/velmora.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/key_pair_files.h"
#include "tools/velmora/private_key_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

// force is passed to both CheckKeyPairNames and WriteNewKeyPair, which decide what --force may
// replace.
constexpr OptionSpec kKeygenOptions[] = {
    {"--force", "", ""}, kNoPassphraseOption, kPassphraseFileOption};

}  // namespace

int RunKeygen(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "keygen", kKeygenOptions, options, status)) return status;
  const std::vector<std::string>& operands = options.operands;
  const bool force = options.Has("--force");
  // An empty NAME is refused before KeyPairNamesOf, which needs a file name at the end of NAME.
  if (operands.size() != 1 || operands[0].empty()) {
    return UsageError("keygen takes one NAME", "keygen ");
  }
  KeyPairNames names;
  if (!KeyPairNamesOf(operands[0], names)) {
    return UsageError("keygen NAME must end in a file's name: \"" + operands[0] + "\" does not",
                      "keygen ");
  }
  // Existing files are checked before a key is generated, so a refusal comes before any key is
  // made.
  status = CheckKeyPairNames(names, force, "keygen");
  if (status != kSuccess) return status;
  PrivateKey key;
  // ECDSA_Keygen writes both halves of the key pair into key; any result other than 1 counts as
  // failure.
  if (ECDSA_Keygen(key.publicKey, key.text.text) != 1) return Fail("key generation failed");
  // The public key is known at once, so key.id comes straight from its text and WriteNewKeyPair
  // receives a complete key, as import-private provides one.
  key.publicKnown = true;
  key.id = KeyIdOf({key.publicKey, kPublicKeyLength});
  return WriteNewKeyPair(names, key, options, "keygen", force);
}

}  // namespace velmora::cli
