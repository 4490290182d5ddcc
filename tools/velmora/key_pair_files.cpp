#include "tools/velmora/key_pair_files.h"

#include <string_view>

#include "platform/pending_file.h"
#include "tools/velmora/new_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

// The two files, written under temporary names until both are complete;
// whatever is still pending is removed on the way out.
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

KeyPairNames KeyPairNamesOf(const std::string& operand) {
  std::string base = operand;
  constexpr std::string_view kKeySuffix = ".key";
  if (base.size() > kKeySuffix.size() && base.ends_with(kKeySuffix)) {
    base.resize(base.size() - kKeySuffix.size());
  }
  return {base + ".key", base + ".pub"};
}

int CheckKeyPairNames(const KeyPairNames& names, bool force) {
  if (!force) {
    for (const auto* name : {&names.privateName, &names.publicName}) {
      if (platform::NameExists(name->c_str())) return ExistsError(*name);
    }
  }
  return kSuccess;
}

int WriteKeyPairFiles(const KeyPairNames& names, const char* publicFile, std::size_t publicSize,
                      const char* privateFile, std::size_t privateSize, bool force) {
  const std::string& publicName = names.publicName;
  const std::string& privateName = names.privateName;
  // Both files complete under temporary names before either takes its own.
  PendingPair pair;
  platform::SystemError error = 0;
  if (!platform::CreatePendingFile(publicName.c_str(), 0644, pair.publicKey, error) ||
      !platform::CompletePendingFile(pair.publicKey, publicFile, publicSize, error)) {
    return FailWithReason("cannot write " + publicName, error);
  }
  if (!platform::CreatePendingFile(privateName.c_str(), 0600, pair.privateKey, error) ||
      !platform::CompletePendingFile(pair.privateKey, privateFile, privateSize, error)) {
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
