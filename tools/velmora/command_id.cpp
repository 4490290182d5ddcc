// velmora id FILE|TEXT [--passphrase-file FILE]: the key id of a key or
// signature file, or of a public key's text. A protected private key gives it
// once opened.

#include <string>

#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/private_key_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kIdOptions[] = {kPassphraseFileOption};

}  // namespace

int RunId(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "id", kIdOptions, options, status)) return status;
  if (options.operands.size() != 1) return UsageError("id takes one FILE or TEXT", "id ");
  const std::string& operand = options.operands[0];
  KeyId id;
  // A 44-character text is a public key's: a signature's has the same shape
  // but names no key.
  if (IsPublicKeyText(operand)) {
    id = KeyIdOf(operand);
  } else if (IsPrivateKeyText(operand)) {
    return Fail("a private key's text names no key id; give its file");
  } else if (IsPemPrivateKeyFile(operand)) {
    PrivateKey key;
    if (!ReadAndUnlockPrivateKey(operand, options, key, status) ||
        !CompletePublicKey(operand, key, status)) {
      return status;
    }
    id = key.id;
  } else if (!ReadKeyIdOfFile(operand, id, status)) {
    return status;
  }
  return PrintAll(std::string(id.View()) + "\n");
}

}  // namespace velmora::cli
