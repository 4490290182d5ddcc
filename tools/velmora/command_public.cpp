// velmora public KEY [-o OUT] [--force] [--passphrase-file FILE]: the public key
// file of the private key in KEY, plain or protected, to recover a lost .pub.

#include <string>

#include "tools/velmora/command_output.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/private_key_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kPublicOptions[] = {kOutputOption, kForceOption, kPassphraseFileOption};

}  // namespace

int RunPublic(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "public", kPublicOptions, options, status)) return status;
  if (options.operands.size() != 1) return UsageError("public takes one KEY", "public ");
  const std::string& name = options.operands[0];
  PrivateKey key;
  if (!ReadAndUnlockPrivateKey(name, options, key, status) ||
      !CompletePublicKey(name, key, status)) {
    return status;
  }
  char file[kTextFileSize];
  const std::size_t size =
      FormatTextFile(TextKind::publicKey, key.id, {key.publicKey, kPublicKeyLength}, file);
  return WriteResult(options, {file, size});
}

}  // namespace velmora::cli
