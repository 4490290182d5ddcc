// velmora passphrase KEY [--no-passphrase] [--passphrase-file FILE]
// [--new-passphrase-file FILE]: protects the key in KEY with a new passphrase,
// or with --no-passphrase writes it plain; the file is replaced in one step.

#include <string>

#include "tools/velmora/commands.h"
#include "tools/velmora/new_file.h"
#include "tools/velmora/private_key_file.h"
#include "tools/velmora/protection/key_protection.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kPassphraseOptions[] = {kNoPassphraseOption, kPassphraseFileOption,
                                             kNewPassphraseFileOption};

}  // namespace

int RunPassphrase(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "passphrase", kPassphraseOptions, options, status)) return status;
  if (options.operands.size() != 1) return UsageError("passphrase takes one KEY", "passphrase ");
  const bool protect = !options.Has(kNoPassphraseOption.name);
  if (!protect && options.Has(kNewPassphraseFileOption.name)) {
    return UsageError("--no-passphrase and --new-passphrase-file contradict each other",
                      "passphrase ");
  }
  if (protect && !protection::KeyProtectionAvailable()) {
    return Fail(
        "this velmora was built without key protection (OpenSSL's libcrypto), so it "
        "cannot protect the key with a passphrase");
  }
  const std::string& name = options.operands[0];
  PrivateKey key;
  if (!ReadAndUnlockPrivateKey(name, options, key, status) ||
      !CompletePublicKey(name, key, status)) {
    return status;
  }
  Passphrase passphrase;
  if (protect &&
      !ReadNewPassphrase(options, kNewPassphraseSource, "passphrase", passphrase, status)) {
    return status;
  }
  PrivateKeyFile file;
  if (!FormatPrivateKeyFile(key, protect ? &passphrase : nullptr, file, status)) return status;
  // The new file takes the old one's name in one step: a failure leaves the old.
  return WriteNewFile(name, 0600, file.bytes.text, file.size, true);
}

}  // namespace velmora::cli
