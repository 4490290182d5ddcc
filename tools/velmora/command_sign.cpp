// velmora sign KEY FILE... [-o OUT|-] [--force]: the signature of each FILE in
// FILE.sig, or of one in OUT or on standard output; velmora sign KEY --lines
// [FILE|-] [--raw]: a signature per line (sign_lines.cpp).

#include <span>
#include <string>
#include <vector>

#include "lib/velmora.h"
#include "platform/pending_file.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/lines_mode.h"
#include "tools/velmora/message_file.h"
#include "tools/velmora/new_file.h"
#include "tools/velmora/report.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kSignOptions[] = {
    {"--force", "", ""},
    {"--output", "-o", "a file name, or \"-\" for standard output"},
    {"--lines", "", ""},
    {"--raw", "", ""},
};

// Signs the file `messageName` into `output` ("-": standard output), which may
// be none of `inputs`.
int SignFile(const char* key, const std::string& keyName, const KeyId& id,
             const std::string& messageName, const std::string& output, bool force,
             std::span<const InputFile> inputs) {
  const bool toStandardOutput = output == "-";
  int status = kFailure;
  // Refused before the message is read; publishing checks again, atomically.
  if (!toStandardOutput && !OutputAllowed(output, force, inputs, status)) return status;
  Message message;
  if (!OpenMessage(messageName, message, status)) return status;
  char signature[VELMORA_SIGNATURE_BUFFER];
  const bool made = ECDSA_Sign(key, message.bytes, message.size, signature) == 1;
  const bool changed = MessageChanged(message);
  CloseMessage(message);
  if (changed) return ChangedError(messageName);
  if (!made) return Fail(keyName + " does not hold a valid private key");

  char file[kTextFileSize];
  const std::size_t size =
      FormatTextFile(TextKind::signature, id, {signature, kSignatureLength}, file);
  if (toStandardOutput) return PrintAll({file, size});
  return WriteNewFile(output, 0644, file, size, force);
}

}  // namespace

int RunSign(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "sign", kSignOptions, options, status)) return status;
  const std::vector<std::string>& operands = options.operands;
  const bool force = options.Has("--force");
  const bool lines = options.Has("--lines");
  const std::string* named = options.Value("--output");
  if (lines) {
    if (operands.empty() || operands.size() > 2) {
      return UsageError("sign --lines takes KEY and at most one FILE (\"-\" for standard input)",
                        "sign ");
    }
    if (named != nullptr && *named != "-") {
      return UsageError("sign --lines writes to standard output; -o can only be \"-\"", "sign ");
    }
  } else {
    if (options.Has("--raw")) return UsageError("--raw goes with --lines", "sign ");
    if (operands.size() < 2) {
      return UsageError("sign takes KEY and FILE (\"-\" for standard input)", "sign ");
    }
    if (operands.size() > 2) {
      if (named != nullptr) return UsageError("-o takes one FILE", "sign ");
      for (std::size_t i = 1; i < operands.size(); ++i) {
        if (operands[i] == "-") return UsageError("standard input is signed alone", "sign ");
      }
    }
  }

  SecretText<VELMORA_PRIVATE_KEY_BUFFER> key;
  KeyId id;
  if (!ReadTextFile(operands[0], TextKind::privateKey, key.text, sizeof key.text, id, status)) {
    return status;
  }
  if (lines) {
    return SignLines(key.text, operands[0], operands.size() == 2 ? operands[1] : "-",
                     options.Has("--raw"));
  }
  // No signature replaces the key or a FILE, even with --force.
  std::vector<InputFile> inputs{{&operands[0], "the signing key"}};
  for (std::size_t i = 1; i < operands.size(); ++i) {
    inputs.push_back({&operands[i], "a file being signed"});
  }
  // Each FILE on its own: one that fails leaves the others signed, and the
  // worst status is the answer.
  int worst = kSuccess;
  for (std::size_t i = 1; i < operands.size(); ++i) {
    const std::string& messageName = operands[i];
    // Standard input has no name to put ".sig" after: its signature is printed.
    const std::string output =
        named != nullptr ? *named : (messageName == "-" ? "-" : messageName + ".sig");
    const int result = SignFile(key.text, operands[0], id, messageName, output, force, inputs);
    if (result > worst) worst = result;
  }
  return worst;
}

}  // namespace velmora::cli
