// velmora keygen NAME[.key] [--force]: a new key pair in NAME.key (mode 0600)
// and NAME.pub, both or neither.

#include <string>

#include "lib/velmora.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/key_pair_files.h"
#include "tools/velmora/report.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kKeygenOptions[] = {{"--force", "", ""}};

}  // namespace

int RunKeygen(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "keygen", kKeygenOptions, options, status)) return status;
  const std::vector<std::string>& operands = options.operands;
  const bool force = options.Has("--force");
  if (operands.size() != 1 || operands[0].empty()) {
    return UsageError("keygen takes one NAME", "keygen ");
  }
  const KeyPairNames names = KeyPairNamesOf(operands[0]);
  status = CheckKeyPairNames(names, force);
  if (status != kSuccess) return status;

  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  SecretText<VELMORA_PRIVATE_KEY_BUFFER> privateKey;
  if (ECDSA_Keygen(publicKey, privateKey.text) != 1) return Fail("key generation failed");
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
