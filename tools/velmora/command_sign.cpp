// velmora sign KEY FILE [-o OUT|-] [--force]: the signature of FILE in
// FILE.sig, in OUT, or on standard output.

#include <string>

#include "lib/velmora.h"
#include "platform/pending_file.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/message_file.h"
#include "tools/velmora/new_file.h"
#include "tools/velmora/report.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kSignOptions[] = {
    {"--force", "", ""},
    {"--output", "-o", "a file name, or \"-\" for standard output"},
};

}  // namespace

int RunSign(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "sign", kSignOptions, options, status)) return status;
  const std::vector<std::string>& operands = options.operands;
  if (operands.size() != 2) {
    return UsageError("sign takes KEY and FILE (\"-\" for standard input)", "sign ");
  }
  const bool force = options.Has("--force");
  const std::string& messageName = operands[1];
  // Standard input has no name to put ".sig" after: its signature is printed.
  const std::string* named = options.Value("--output");
  const std::string output =
      named != nullptr ? *named : (messageName == "-" ? "-" : messageName + ".sig");
  const bool toStandardOutput = output == "-";

  SecretText<VELMORA_PRIVATE_KEY_BUFFER> key;
  KeyId id;
  if (!ReadTextFile(operands[0], TextKind::privateKey, key.text, sizeof key.text, id, status)) {
    return status;
  }
  // Refused before the message is read; publishing checks again, atomically.
  if (!toStandardOutput && !force && platform::NameExists(output.c_str())) {
    return ExistsError(output);
  }
  Message message;
  if (!OpenMessage(messageName, message, status)) return status;
  char signature[VELMORA_SIGNATURE_BUFFER];
  const bool made = ECDSA_Sign(key.text, message.bytes, message.size, signature) == 1;
  const bool changed = MessageChanged(message);
  CloseMessage(message);
  if (changed) return ChangedError(messageName);
  if (!made) return Fail(operands[0] + " does not hold a valid private key");

  char file[kTextFileSize];
  const std::size_t size =
      FormatTextFile(TextKind::signature, id, {signature, kSignatureLength}, file);
  if (toStandardOutput) return PrintAll({file, size});
  return WriteNewFile(output, 0644, file, size, force);
}

}  // namespace velmora::cli
