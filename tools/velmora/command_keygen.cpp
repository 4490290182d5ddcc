// velmora keygen NAME[.key|.pub] [--force]: a new key pair in NAME.key (mode
// 0600) and NAME.pub, both or neither.

#include <string>
#include <string_view>

#include "lib/velmora.h"
#include "platform/output_file.h"
#include "platform/pending_file.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/new_file.h"
#include "tools/velmora/report.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kKeygenOptions[] = {{"--force", "", ""}};

// The names of NAME's pair, NAME.key and NAME.pub: a final ".key" or ".pub" of
// the operand is the suffix ("keygen carol.pub" means carol.key and
// carol.pub). False when nothing is left to name a file: "sub/", "sub/.key".
bool PairNames(const std::string& operand, std::string& privateName, std::string& publicName) {
  std::string base = operand;
  if (base.ends_with(".key") || base.ends_with(".pub")) base.resize(base.size() - 4);
#if defined(_WIN32)
  const std::size_t folder = base.find_last_of("/\\:");
#else
  const std::size_t folder = base.find_last_of('/');
#endif
  const std::string leaf = folder == std::string::npos ? base : base.substr(folder + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return false;
  privateName = base + ".key";
  publicName = base + ".pub";
  return true;
}

// The two files of a key pair, written unnamed or under temporary names until
// both are complete; whatever is still pending is removed on the way out.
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
  std::string privateName, publicName;
  if (!PairNames(operands[0], privateName, publicName)) {
    return UsageError("keygen NAME must end in a file's name: \"" + operands[0] + "\" does not",
                      "keygen ");
  }
  for (const auto* name : {&privateName, &publicName}) {
    switch (platform::KindOfOutput(name->c_str())) {
      case platform::OutputKind::absent:
        break;
      case platform::OutputKind::replaceable:
        if (!force) return ExistsError(*name);
        break;
      case platform::OutputKind::stream:
      case platform::OutputKind::other:
        return Fail(*name + " is not a regular file; keygen replaces files only");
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

  // Both files complete before either takes its name; then both names or
  // neither, the private key first.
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
  const char* failed = nullptr;
  switch (platform::PublishPendingPair(pair.privateKey, privateName.c_str(), pair.publicKey,
                                       publicName.c_str(), force, failed, error)) {
    case platform::FilePublish::published:
      return kSuccess;
    case platform::FilePublish::exists:
      return ExistsError(failed);
    case platform::FilePublish::failed:
      break;
  }
  return FailWithReason("cannot write " + std::string(failed), error);
}

}  // namespace velmora::cli
