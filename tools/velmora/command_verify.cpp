// velmora verify KEY [SIGNATURE] FILE, velmora verify KEY FILE... and
// velmora verify KEY --lines [FILE|-] (verify_lines.cpp); -P PUBTEXT in place
// of KEY. A verdict per FILE or line: valid (0), invalid (1), or none (2); the
// exit status is the worst.

#include <cstring>
#include <string>

#include "lib/velmora.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/lines_mode.h"
#include "tools/velmora/message_file.h"
#include "tools/velmora/output_buffer.h"
#include "tools/velmora/report.h"
#include "tools/velmora/verdicts.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kVerifyOptions[] = {
    {"--quiet", "-q", ""},
    {"--json", "", ""},
    {"--lines", "", ""},
    {"--messages", "-m", ""},
    {"--public-key", "-P", "a public key text"},
};

// The key every FILE or line is checked against.
struct PublicKey {
  char text[VELMORA_PUBLIC_KEY_BUFFER] = {};
  KeyId id;
};

// SIGNATURE is the text itself when it has a signature's shape, else a file name.
bool ReadSignature(const std::string& argument, char* out, std::size_t outSize, KeyId& id,
                   int& status) {
  if (IsSignatureText(argument)) {
    std::memcpy(out, argument.c_str(), argument.size() + 1);
    id = KeyId{};
    return true;
  }
  return ReadTextFile(argument, TextKind::signature, out, outSize, id, status, Naming::argument);
}

// Checks the file `messageName` against SIGNATURE `signatureArgument`, or
// against FILE.sig when that is null. What goes wrong is the verdict's error.
Verdict CheckFile(const PublicKey& key, const std::string* signatureArgument,
                  const std::string& messageName) {
  Verdict verdict;
  verdict.file = messageName;
  verdict.checker = key.id;
  verdict.status = kFailure;
  FailureCapture failure;
  char signature[VELMORA_SIGNATURE_BUFFER];
  const std::string signatureName =
      signatureArgument != nullptr ? *signatureArgument : messageName + ".sig";
  int status = kFailure;
  const bool read =
      signatureArgument != nullptr
          ? ReadSignature(signatureName, signature, sizeof signature, verdict.signer, status)
          : ReadTextFile(signatureName, TextKind::signature, signature, sizeof signature,
                         verdict.signer, status);
  Message message;
  if (!read || !OpenMessage(messageName, message, status)) {
    verdict.error = failure.Message();
    return verdict;
  }
  // A signature that names another key cannot be valid under this one: say
  // whose it is rather than only "invalid".
  if (verdict.signer.Known() && verdict.signer.View() != key.id.View()) {
    CloseMessage(message);
    verdict.status = kInvalid;
    verdict.error = signatureName + " was signed by key " + std::string(verdict.signer.View()) +
                    ", checked against key " + std::string(key.id.View());
    return verdict;
  }
  const bool valid = ECDSA_Verify(key.text, message.bytes, message.size, signature) == 1;
  const bool changed = MessageChanged(message);
  CloseMessage(message);
  if (changed) {
    ChangedError(messageName);
    verdict.error = failure.Message();
    return verdict;
  }
  verdict.status = valid ? kSuccess : kInvalid;
  return verdict;
}

bool ReadPublicKey(const Options& options, std::vector<std::string>& operands, PublicKey& key,
                   int& status) {
  if (const std::string* text = options.Value("--public-key"); text != nullptr) {
    if (!IsPublicKeyText(*text)) {
      status = Fail(*text + " is not a public key text (44 base64 characters)");
      return false;
    }
    std::memcpy(key.text, text->c_str(), text->size() + 1);
    key.id = KeyIdOf(*text);
    return true;
  }
  const std::string name = operands.front();
  operands.erase(operands.begin());
  return ReadTextFile(name, TextKind::publicKey, key.text, sizeof key.text, key.id, status);
}

constexpr std::string_view kOperandsUsage = "verify takes KEY and FILE, or KEY, SIGNATURE and FILE";

}  // namespace

int RunVerify(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "verify", kVerifyOptions, options, status)) return status;
  std::vector<std::string> operands = options.operands;
  const bool inlineKey = options.Has("--public-key");
  const bool lines = options.Has("--lines");
  const bool each = options.Has("--messages");
  const std::size_t keyOperands = inlineKey ? 0 : 1;
  if (options.Has("--quiet") && options.Has("--json")) {
    return UsageError("-q and --json do not go together", "verify ");
  }
  if (lines) {
    if (each) return UsageError("-m and --lines do not go together", "verify ");
    if (operands.size() < keyOperands || operands.size() > keyOperands + 1) {
      return UsageError("verify --lines takes KEY and at most one FILE (\"-\" for standard input)",
                        "verify ");
    }
  } else if (operands.size() < keyOperands + 1) {
    return UsageError(std::string(kOperandsUsage), "verify ");
  }
  const std::size_t files = operands.size() - keyOperands;
  // Two operands after the key are SIGNATURE and FILE, unless -m says both are FILEs.
  const bool withSignature = !lines && !each && files == 2;
  if (!lines && !withSignature) {
    for (std::size_t i = keyOperands; i < operands.size(); ++i) {
      if (operands[i] == "-") {
        return UsageError("standard input has no FILE.sig: give the SIGNATURE before \"-\"",
                          "verify ");
      }
    }
  }
  PublicKey key;
  if (!ReadPublicKey(options, operands, key, status)) return status;

  const VerdictStyle style = options.Has("--quiet")        ? VerdictStyle::quiet
                             : options.Has("--json")       ? VerdictStyle::json
                             : lines                       ? VerdictStyle::lines
                             : withSignature || files == 1 ? VerdictStyle::single
                                                           : VerdictStyle::named;
  if (lines) return VerifyLines(key.text, key.id, operands.empty() ? "-" : operands[0], style);

  OutputBuffer output;
  int worst = kSuccess;
  const std::string* signature = withSignature ? &operands[0] : nullptr;
  for (std::size_t i = withSignature ? 1 : 0; i < operands.size(); ++i) {
    const Verdict verdict = CheckFile(key, signature, operands[i]);
    if (!ReportVerdict(style, verdict, output, status)) return status;
    if (verdict.status > worst) worst = verdict.status;
  }
  if (!FlushOutput(output, status)) return status;
  return worst;
}

}  // namespace velmora::cli
