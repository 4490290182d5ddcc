// velmora keygen NAME[.key] [--force]: a new key pair in NAME.key (mode 0600)
// and NAME.pub, both or neither.

#include <string>
#include <string_view>

#include "lib/velmora.h"
#include "platform/pending_file.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/new_file.h"
#include "tools/velmora/report.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kKeygenOptions[] = {{"--force", "", ""}};

// The two files of a key pair, written under temporary names until both are
// complete; whatever is still pending is removed on the way out.
struct PendingPair {
  platform::PendingFile publicKey;
  platform::PendingFile privateKey;
  PendingPair() = default;
  PendingPair(const PendingPair&) = delete;
  PendingPair& operator=(const PendingPair&) = delete;
  ~PendingPair() {
    platform::DiscardPendingFile(publicKey);
    platform::DiscardPendingFile(privateKey);
  }
};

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
  // "keygen carol.key" means the pair carol.key and carol.pub.
  std::string base = operands[0];
  constexpr std::string_view kKeySuffix = ".key";
  if (base.size() > kKeySuffix.size() && base.ends_with(kKeySuffix)) {
    base.resize(base.size() - kKeySuffix.size());
  }
  const std::string privateName = base + ".key";
  const std::string publicName = base + ".pub";
  if (!force) {
    for (const auto* name : {&privateName, &publicName}) {
      if (platform::NameExists(name->c_str())) return ExistsError(*name);
    }
  }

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

  // Both files complete under temporary names before either takes its own.
  PendingPair pair;
  platform::SystemError error = 0;
  if (!platform::CreatePendingFile(publicName.c_str(), 0644, pair.publicKey, error) ||
      !platform::CompletePendingFile(pair.publicKey, publicFile, publicSize, error)) {
    return FailWithReason("cannot write " + publicName, error);
  }
  if (!platform::CreatePendingFile(privateName.c_str(), 0600, pair.privateKey, error) ||
      !platform::CompletePendingFile(pair.privateKey, privateFile.text, privateSize, error)) {
    return FailWithReason("cannot write " + privateName, error);
  }
  // The public key first: if the private key then cannot take its name, the
  // old private key (with --force) is still there.
  switch (platform::PublishPendingFile(pair.publicKey, publicName.c_str(), force, error)) {
    case platform::FilePublish::published:
      break;
    case platform::FilePublish::exists:
      return ExistsError(publicName);
    case platform::FilePublish::failed:
      return FailWithReason("cannot write " + publicName, error);
  }
  switch (platform::PublishPendingFile(pair.privateKey, privateName.c_str(), force, error)) {
    case platform::FilePublish::published:
      return kSuccess;
    case platform::FilePublish::exists:
      platform::RemoveName(publicName.c_str());  // ours, published a moment ago
      return ExistsError(privateName);
    case platform::FilePublish::failed:
      break;
  }
  if (!force) platform::RemoveName(publicName.c_str());
  return FailWithReason("cannot write " + privateName, error);
}

}  // namespace velmora::cli
