// velmora: make keys, sign and verify from the command line. An outside host of
// libvelmora.so: it knows the library only through lib/velmora.h.
//
//   velmora keygen NAME [--force]       NAME.key (mode 0600) and NAME.pub
//   velmora sign NAME.key [FILE]        prints the signature of FILE or stdin
//   velmora verify NAME.pub SIGNATURE [FILE]
//   velmora curve
//
// Exit status: 0 success (signature valid), 1 signature invalid, 2 usage error,
// unusable input or failed output, with one line on standard error.

#include "lib/velmora.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mapped_file.h"
#include "platform/pending_file.h"
#include "platform/small_file.h"
#include "platform/standard_input.h"
#include "platform/standard_output.h"
#include "platform/system_error.h"

namespace {

namespace platform = velmora::platform;
using platform::FileOpen;
using platform::SystemError;

constexpr int kSuccess = 0;
constexpr int kInvalid = 1;
constexpr int kFailure = 2;

// The library takes a message length as 32 bits.
constexpr std::uint64_t kMessageLimit = 0xffffffffu;
// Key and signature files are read no further than this: a key text with
// generous whitespace around it fits many times over.
constexpr std::size_t kTextFileLimit = 512;
constexpr std::size_t kPrivateKeyLength = VELMORA_PRIVATE_KEY_BUFFER - 1;
constexpr std::size_t kPublicKeyLength = VELMORA_PUBLIC_KEY_BUFFER - 1;
constexpr std::size_t kSignatureLength = VELMORA_SIGNATURE_BUFFER - 1;

constexpr std::string_view kMainHelp =
    "usage: velmora COMMAND [ARGUMENTS]\n"
    "\n"
    "Makes keys and signs and checks files in velmora's signature format: ECDSA\n"
    "over a 128-bit curve with SHA-1, keys and signatures as short base64 texts.\n"
    "Use it for compatibility with keys and signatures that already exist in this\n"
    "format. Its strength is about 64-bit security, and SHA-1 collisions are\n"
    "practical: for new work use Ed25519 (minisign, or libsodium's crypto_sign).\n"
    "\n"
    "commands:\n"
    "  keygen NAME [--force]             write a new key pair to NAME.key and NAME.pub\n"
    "  sign NAME.key [FILE]              print the signature of FILE (or standard input)\n"
    "  verify NAME.pub SIGNATURE [FILE]  check a signature; prints \"valid\" or \"invalid\"\n"
    "  curve                             print the curve's domain parameters\n"
    "\n"
    "\"velmora COMMAND --help\" describes one command; \"velmora --version\" prints the version.\n"
    "Exit status: 0 success or valid, 1 invalid, 2 usage error, unusable input or failed output.\n";

constexpr std::string_view kKeygenHelp =
    "usage: velmora keygen NAME [--force]\n"
    "\n"
    "Makes a new key pair and writes the private key to NAME.key (24 characters,\n"
    "readable by you alone) and the public key to NAME.pub (44 characters). Both\n"
    "files appear together or not at all. Existing files are never replaced unless\n"
    "--force is given.\n";

constexpr std::string_view kSignHelp =
    "usage: velmora sign NAME.key [FILE]\n"
    "\n"
    "Signs FILE, or standard input when FILE is missing or \"-\", with the private\n"
    "key in NAME.key and prints the 44-character signature. NAME.key must be\n"
    "readable by its owner alone. Messages are at most 4294967295 bytes.\n";

constexpr std::string_view kVerifyHelp =
    "usage: velmora verify NAME.pub SIGNATURE [FILE]\n"
    "\n"
    "Checks SIGNATURE over FILE, or standard input when FILE is missing or \"-\",\n"
    "against the public key in NAME.pub. SIGNATURE is the 44-character text itself\n"
    "or the name of a file holding it. Prints \"valid\" (exit 0) or \"invalid\"\n"
    "(exit 1).\n";

constexpr std::string_view kCurveHelp =
    "usage: velmora curve\n"
    "\n"
    "Prints the curve y^2 = x^3 + a*x + b over GF(p) with base point (gx, gy) of\n"
    "prime order n, one value per line in hexadecimal.\n";

int Fail(const std::string& message) {
  platform::WriteStandardError(("velmora: " + message).c_str());
  return kFailure;
}

int FailWithReason(const std::string& message, SystemError error) {
  return Fail(message + ": " + platform::SystemErrorText(error));
}

int UsageError(const std::string& message, std::string_view command) {
  return Fail(message + " (see \"velmora " + std::string(command) + "--help\")");
}

// Writes all of `text` to standard output; false, after saying why, when the
// write failed (a full disk, a closed pipe), and then the exit status is 2.
bool Print(std::string_view text, int& status) {
  const SystemError error = platform::WriteStandardOutput(text.data(), text.size());
  if (error == 0) return true;
  status = FailWithReason("cannot write to standard output", error);
  return false;
}

int PrintAll(std::string_view text) {
  int status = kSuccess;
  Print(text, status);
  return status;
}

// Overwrites `size` bytes with zeros through a volatile pointer, which the
// compiler may not drop as a dead store.
void WipeText(char* text, std::size_t size) {
  volatile char* bytes = text;
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

// A buffer for key texts, wiped on every way out of the scope that holds it.
// Key texts never enter a std::string or a stream buffer, which would leave
// copies behind in freed memory.
template <std::size_t N>
struct SecretText {
  char text[N] = {};
  SecretText() = default;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { WipeText(text, N); }
};

bool IsBase64Character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

// A key or signature text: `length` characters, the last `padding` of them "=",
// the others from the base64 alphabet.
bool HasTextShape(std::string_view text, std::size_t length, std::size_t padding) {
  if (text.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const bool ok = i < length - padding ? IsBase64Character(text[i]) : text[i] == '=';
    if (!ok) return false;
  }
  return true;
}

bool IsSignatureText(std::string_view text) {
  return HasTextShape(text, kSignatureLength, 1);
}

// `text` without leading and trailing spaces, tabs and line breaks.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

enum class TextKind { privateKey, publicKey, signature };

std::string_view KindName(TextKind kind) {
  switch (kind) {
    case TextKind::privateKey:
      return "a private key";
    case TextKind::publicKey:
      return "a public key";
    case TextKind::signature:
      break;
  }
  return "a signature";
}

// Reads the key or signature text of `kind` from the file `name` into `out`
// (its characters and a NUL), ignoring whitespace around it. The text goes from
// the system into a wiped buffer and from there into `out`, and nowhere else.
bool ReadTextFile(const std::string& name, TextKind kind, char* out, std::size_t outSize,
                  int& status) {
  SecretText<kTextFileLimit> file;
  std::size_t size = 0;
  bool othersCanRead = false;
  SystemError error = 0;
  const FileOpen opened = platform::ReadSmallFile(name.c_str(), file.text, sizeof file.text, size,
                                                  othersCanRead, error);
  const std::string doesNotHold = name + " does not hold " + std::string(KindName(kind));
  switch (opened) {
    case FileOpen::opened:
      break;
    case FileOpen::failed:
      status = FailWithReason("cannot read " + name, error);
      return false;
    case FileOpen::notRegularFile:
      status = Fail(name + " is not a regular file");
      return false;
    case FileOpen::tooLarge:
      status =
          Fail(doesNotHold + " (it is larger than " + std::to_string(kTextFileLimit) + " bytes)");
      return false;
  }
  const std::string_view text = Trimmed({file.text, size});
  const bool shaped = kind == TextKind::privateKey ? HasTextShape(text, kPrivateKeyLength, 2)
                                                   : HasTextShape(text, kPublicKeyLength, 1);
  if (!shaped || text.size() >= outSize) {
    status = Fail(doesNotHold);
    return false;
  }
  // As ssh does: a key others could have read may be theirs as well.
  if (kind == TextKind::privateKey && othersCanRead) {
    status = Fail(name + " can be read by other users; a private key must be readable by its " +
                  "owner alone: chmod 600 " + name);
    return false;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

std::string DescribeTooLarge(const std::string& what) {
  return what + " is larger than " + std::to_string(kMessageLimit) +
         " bytes (4 GiB - 1), the most velmora signs or checks";
}

// A message: a mapped file, or all of standard input.
struct Message {
  platform::MappedFile file;
  platform::InputBlock input;
  const char* bytes = nullptr;
  std::uint32_t size = 0;
};

bool OpenMessage(const std::string& name, Message& message, int& status) {
  SystemError error = 0;
  if (name == "-") {
    switch (platform::ReadStandardInput(kMessageLimit, message.input, error)) {
      case FileOpen::opened:
        message.bytes = message.input.bytes;
        message.size = static_cast<std::uint32_t>(message.input.size);
        return true;
      case FileOpen::tooLarge:
        status = Fail(DescribeTooLarge("standard input"));
        return false;
      case FileOpen::failed:
      case FileOpen::notRegularFile:
        break;
    }
    status = FailWithReason("cannot read standard input", error);
    return false;
  }
  switch (platform::MapFile(name.c_str(), kMessageLimit, message.file, error)) {
    case FileOpen::opened:
      message.bytes = message.file.text;
      message.size = static_cast<std::uint32_t>(message.file.size);
      return true;
    case FileOpen::failed:
      status = FailWithReason("cannot read " + name, error);
      return false;
    case FileOpen::notRegularFile:
      status = Fail(name + " is not a regular file");
      return false;
    case FileOpen::tooLarge:
      break;
  }
  status = Fail(DescribeTooLarge(name));
  return false;
}

void CloseMessage(Message& message) {
  platform::UnmapFile(message.file);
  platform::ReleaseStandardInput(message.input);
  message = Message{};
}

bool WantsHelp(const std::vector<std::string>& arguments) {
  for (const auto& a : arguments) {
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Arguments that are not options; false (after a message) on an unknown option.
bool Operands(const std::vector<std::string>& arguments, std::string_view command,
              std::vector<std::string>& operands, bool* force, int& status) {
  for (const auto& a : arguments) {
    if (force != nullptr && a == "--force") {
      *force = true;
    } else if (a.size() > 1 && a[0] == '-') {
      status = UsageError("unknown option " + a, std::string(command) + " ");
      return false;
    } else {
      operands.push_back(a);
    }
  }
  return true;
}

// The two files of a key pair, written under temporary names until both are
// complete; whatever is still pending is removed on the way out.
struct PendingPair {
  platform::PendingFile publicKey;
  platform::PendingFile privateKey;
  ~PendingPair() {
    platform::DiscardPendingFile(publicKey);
    platform::DiscardPendingFile(privateKey);
  }
};

int ExistsError(const std::string& name) {
  return Fail(name + " exists; use --force to replace it");
}

int Keygen(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) return PrintAll(kKeygenHelp);
  std::vector<std::string> operands;
  bool force = false;
  int status = kFailure;
  if (!Operands(arguments, "keygen", operands, &force, status)) return status;
  if (operands.size() != 1 || operands[0].empty()) {
    return UsageError("keygen takes one NAME", "keygen ");
  }
  const std::string privateName = operands[0] + ".key";
  const std::string publicName = operands[0] + ".pub";
  if (!force) {
    for (const auto* name : {&privateName, &publicName}) {
      if (platform::NameExists(name->c_str())) return ExistsError(*name);
    }
  }

  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  SecretText<VELMORA_PRIVATE_KEY_BUFFER> privateKey;  // the NUL's place takes the line break
  if (ECDSA_Keygen(publicKey, privateKey.text) != 1) return Fail("key generation failed");
  privateKey.text[kPrivateKeyLength] = '\n';
  publicKey[kPublicKeyLength] = '\n';

  // Both files complete under temporary names before either takes its own.
  PendingPair pair;
  SystemError error = 0;
  if (!platform::CreatePendingFile(publicName.c_str(), 0644, pair.publicKey, error) ||
      !platform::CompletePendingFile(pair.publicKey, publicKey, sizeof publicKey, error)) {
    return FailWithReason("cannot write " + publicName, error);
  }
  if (!platform::CreatePendingFile(privateName.c_str(), 0600, pair.privateKey, error) ||
      !platform::CompletePendingFile(pair.privateKey, privateKey.text, sizeof privateKey.text,
                                     error)) {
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

int Sign(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) return PrintAll(kSignHelp);
  std::vector<std::string> operands;
  int status = kFailure;
  if (!Operands(arguments, "sign", operands, nullptr, status)) return status;
  if (operands.empty() || operands.size() > 2) {
    return UsageError("sign takes NAME.key and at most one FILE", "sign ");
  }
  SecretText<VELMORA_PRIVATE_KEY_BUFFER> key;
  if (!ReadTextFile(operands[0], TextKind::privateKey, key.text, sizeof key.text, status)) {
    return status;
  }
  Message message;
  if (!OpenMessage(operands.size() == 2 ? operands[1] : "-", message, status)) return status;
  char signature[VELMORA_SIGNATURE_BUFFER];
  const bool made = ECDSA_Sign(key.text, message.bytes, message.size, signature) == 1;
  CloseMessage(message);
  if (!made) return Fail(operands[0] + " does not hold a valid private key");
  signature[kSignatureLength] = '\n';
  return PrintAll({signature, sizeof signature});
}

// SIGNATURE is the text itself when it has a signature's shape, else a file name.
bool ReadSignature(const std::string& argument, char* out, std::size_t outSize, int& status) {
  if (IsSignatureText(argument)) {
    std::memcpy(out, argument.c_str(), argument.size() + 1);
    return true;
  }
  char text[kTextFileLimit];
  std::size_t size = 0;
  bool othersCanRead = false;
  SystemError error = 0;
  switch (
      platform::ReadSmallFile(argument.c_str(), text, sizeof text, size, othersCanRead, error)) {
    case FileOpen::opened:
      break;
    case FileOpen::failed:
      status = FailWithReason(
          argument + " is not a signature text, and cannot be read as a file either", error);
      return false;
    case FileOpen::notRegularFile:
      status = Fail(argument + " is not a signature text, nor a regular file");
      return false;
    case FileOpen::tooLarge:
      status = Fail(argument + " does not hold a signature (it is larger than " +
                    std::to_string(kTextFileLimit) + " bytes)");
      return false;
  }
  const std::string_view trimmed = Trimmed({text, size});
  if (!IsSignatureText(trimmed) || trimmed.size() >= outSize) {
    status = Fail(argument + " does not hold a signature");
    return false;
  }
  std::memcpy(out, trimmed.data(), trimmed.size());
  out[trimmed.size()] = '\0';
  return true;
}

int Verify(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) return PrintAll(kVerifyHelp);
  std::vector<std::string> operands;
  int status = kFailure;
  if (!Operands(arguments, "verify", operands, nullptr, status)) return status;
  if (operands.size() < 2 || operands.size() > 3) {
    return UsageError("verify takes NAME.pub, SIGNATURE and at most one FILE", "verify ");
  }
  char key[VELMORA_PUBLIC_KEY_BUFFER];
  if (!ReadTextFile(operands[0], TextKind::publicKey, key, sizeof key, status)) return status;
  char signature[VELMORA_SIGNATURE_BUFFER];
  if (!ReadSignature(operands[1], signature, sizeof signature, status)) return status;
  Message message;
  if (!OpenMessage(operands.size() == 3 ? operands[2] : "-", message, status)) return status;
  const bool valid = ECDSA_Verify(key, message.bytes, message.size, signature) == 1;
  CloseMessage(message);
  if (!Print(valid ? "valid\n" : "invalid\n", status)) return status;
  return valid ? kSuccess : kInvalid;
}

int Curve(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) return PrintAll(kCurveHelp);
  if (!arguments.empty()) return UsageError("curve takes no arguments", "curve ");
  return PrintAll("p = 0x" VELMORA_CURVE_P
                  "\n"
                  "a = 0x" VELMORA_CURVE_A
                  "\n"
                  "b = 0x" VELMORA_CURVE_B
                  "\n"
                  "n = 0x" VELMORA_CURVE_N
                  "\n"
                  "gx = 0x" VELMORA_CURVE_GX
                  "\n"
                  "gy = 0x" VELMORA_CURVE_GY "\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("missing command", "");
  const std::string command = argv[1];
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") return PrintAll(kMainHelp);
  if (command == "--version") return PrintAll("velmora " VELMORA_VERSION "\n");
  if (command == "keygen") return Keygen(arguments);
  if (command == "sign") return Sign(arguments);
  if (command == "verify") return Verify(arguments);
  if (command == "curve") return Curve(arguments);
  return UsageError("unknown command " + command, "");
}
