// velmora verify KEY [SIGNATURE] FILE: "valid" (exit 0) or "invalid" (exit 1).

#include <cstring>
#include <string>

#include "lib/velmora.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/message_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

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

}  // namespace

int RunVerify(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "verify", {}, options, status)) return status;
  const std::vector<std::string>& operands = options.operands;
  if (operands.size() < 2 || operands.size() > 3) {
    return UsageError("verify takes KEY and FILE, or KEY, SIGNATURE and FILE", "verify ");
  }
  const std::string& messageName = operands.back();
  if (operands.size() == 2 && messageName == "-") {
    return UsageError("standard input has no FILE.sig: give the SIGNATURE before \"-\"", "verify ");
  }
  char key[VELMORA_PUBLIC_KEY_BUFFER];
  KeyId keyId;
  if (!ReadTextFile(operands[0], TextKind::publicKey, key, sizeof key, keyId, status)) {
    return status;
  }
  char signature[VELMORA_SIGNATURE_BUFFER];
  KeyId signedBy;
  const std::string signatureName = operands.size() == 3 ? operands[1] : messageName + ".sig";
  if (operands.size() == 3) {
    if (!ReadSignature(signatureName, signature, sizeof signature, signedBy, status)) {
      return status;
    }
  } else if (!ReadTextFile(signatureName, TextKind::signature, signature, sizeof signature,
                           signedBy, status)) {
    return status;
  }
  Message message;
  if (!OpenMessage(messageName, message, status)) return status;
  // A signature that names another key cannot be valid under this one: say
  // whose it is rather than only "invalid".
  if (signedBy.Known() && signedBy.View() != keyId.View()) {
    CloseMessage(message);
    if (!Print("invalid\n", status)) return status;
    Fail(signatureName + " was signed by key " + std::string(signedBy.View()) +
         ", checked against key " + std::string(keyId.View()));
    return kInvalid;
  }
  const bool valid = ECDSA_Verify(key, message.bytes, message.size, signature) == 1;
  const bool changed = MessageChanged(message);
  CloseMessage(message);
  if (changed) return ChangedError(messageName);
  if (!Print(valid ? "valid\n" : "invalid\n", status)) return status;
  return valid ? kSuccess : kInvalid;
}

}  // namespace velmora::cli
