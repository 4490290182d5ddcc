/*
 * Derives a key pair's two file names from an operand, checks them before the work, and writes
 * both files so that neither takes its name until both are complete. WriteNewKeyPair settles the
 * private key's protection, formats both texts and hands them to WriteKeyPairFiles, which stages
 * each through a platform pending file and publishes them together; PendingPair discards whatever
 * was not published on every return path.
 */
#include "tools/velmora/key_pair_files.h"

#include "platform/output_file.h"
#include "platform/pending_file.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/new_file.h"
#include "tools/velmora/private_key_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

// The two files, written unnamed or under temporary names until both are
// complete; whatever is still pending is removed on the way out.
struct PendingPair {
  platform::PendingFile publicKey;
  platform::PendingFile privateKey;
  PendingPair() = default;
  PendingPair(const PendingPair&) = delete;
  PendingPair& operator=(const PendingPair&) = delete;
  // Runs on every return from WriteKeyPairFiles, so a failure writing the private file leaves no
  // lone public file behind.
  ~PendingPair() {
    platform::DiscardPendingFile(publicKey);
    platform::DiscardPendingFile(privateKey);
  }
};

}  // namespace

bool KeyPairNamesOf(const std::string& operand, KeyPairNames& names) {
  std::string base = operand;
  // Only one suffix is removed: "carol.pub.key" becomes "carol.pub" and names carol.pub.key and
  // carol.pub.pub.
  if (base.ends_with(".key") || base.ends_with(".pub")) base.resize(base.size() - 4);
#if defined(_WIN32)
  const std::size_t folder = base.find_last_of("/\\:");
#else
  const std::size_t folder = base.find_last_of('/');
#endif
  const std::string leaf = folder == std::string::npos ? base : base.substr(folder + 1);
  // "sub/.key" strips to "sub/", whose leaf is empty, so it names no file.
  if (leaf.empty() || leaf == "." || leaf == "..") return false;
  names = {base + ".key", base + ".pub"};
  return true;
}

int CheckKeyPairNames(const KeyPairNames& names, bool force, const std::string& command) {
  // The private name is checked first, so when both names are taken, the private file is the one
  // reported.
  for (const auto* name : {&names.privateName, &names.publicName}) {
    switch (platform::KindOfOutput(name->c_str())) {
      case platform::OutputKind::absent:
        break;
      case platform::OutputKind::replaceable:
        if (!force) return ExistsError(*name);
        break;
      // Refused even with force, unlike WriteNewFile, which writes to a stream: a key pair is
      // written as regular files only.
      case platform::OutputKind::stream:
      case platform::OutputKind::other:
        return Fail(*name + " is not a regular file; " + command + " replaces files only");
    }
  }
  return kSuccess;
}

int WriteKeyPairFiles(const KeyPairNames& names, const char* publicFile, std::size_t publicSize,
                      const char* privateFile, std::size_t privateSize, bool force) {
  const std::string& publicName = names.publicName;
  const std::string& privateName = names.privateName;
  // Both files complete before either takes its name.
  PendingPair pair;
  platform::SystemError error = 0;
  // The public file (0644) is completed before the private one (0600) is created; either failure
  // returns before anything is published.
  if (!platform::CreatePendingFile(publicName.c_str(), 0644, pair.publicKey, error) ||
      !platform::CompletePendingFile(pair.publicKey, publicFile, publicSize, error)) {
    return FailWithReason("cannot write " + publicName, error);
  }
  if (!platform::CreatePendingFile(privateName.c_str(), 0600, pair.privateKey, error) ||
      !platform::CompletePendingFile(pair.privateKey, privateFile, privateSize, error)) {
    return FailWithReason("cannot write " + privateName, error);
  }
  const char* failed = nullptr;
  // The private key is published first; `failed` names the file whose publishing went wrong, and
  // `exists` means a name was taken without force, possibly after CheckKeyPairNames passed.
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

int WriteNewKeyPair(const KeyPairNames& names, const PrivateKey& key, const Options& options,
                    std::string_view command, bool force) {
  int status = kFailure;
  // Starts true; ChooseNewKeyProtection may clear it, and then FormatPrivateKeyFile gets no
  // passphrase.
  bool protect = true;
  Passphrase passphrase;
  if (!ChooseNewKeyProtection(options, command, protect, passphrase, status)) return status;
  char publicFile[kTextFileSize];
  // The public file text is built from key.id and the first kPublicKeyLength characters of
  // key.publicKey.
  const std::size_t publicSize =
      FormatTextFile(TextKind::publicKey, key.id, {key.publicKey, kPublicKeyLength}, publicFile);
  PrivateKeyFile privateFile;
  if (!FormatPrivateKeyFile(key, protect ? &passphrase : nullptr, privateFile, status)) {
    return status;
  }
  return WriteKeyPairFiles(names, publicFile, publicSize, privateFile.bytes.text, privateFile.size,
                           force);
}

}  // namespace velmora::cli
