// velmora: make keys, sign and verify from the command line. An outside host of
// libvelmora.so: it knows the library only through lib/velmora.h (and uses the
// toolkit's own SHA-1 for key ids).
//
//   velmora keygen NAME[.key] [--force]       NAME.key (mode 0600) and NAME.pub
//   velmora sign KEY FILE [-o PATH|-] [--force]    FILE.sig by default
//   velmora verify KEY FILE                   checks FILE against FILE.sig
//   velmora verify KEY SIGNATURE FILE
//   velmora curve
//
// Key and signature files hold a first line naming what they hold and the key
// id ("velmora public key 3F2A9C01D4E5B6A7"), then the base64 text; a file with
// the bare text alone is read as well.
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
#include "primitives/sha1.h"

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
// A key id: the first 8 bytes of SHA-1 of the public key text, in hex.
constexpr std::size_t kKeyIdDigits = 16;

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
    "  keygen NAME [--force]           write a new key pair to NAME.key and NAME.pub\n"
    "  sign KEY FILE [-o OUT]          sign FILE; the signature goes to FILE.sig\n"
    "  verify KEY FILE                 check FILE against FILE.sig: \"valid\" or \"invalid\"\n"
    "  verify KEY SIGNATURE FILE       check FILE against SIGNATURE (a file or the text)\n"
    "  curve                           print the curve's domain parameters\n"
    "\n"
    "FILE \"-\" is standard input. \"velmora COMMAND --help\" describes one command;\n"
    "\"velmora --version\" prints the version.\n"
    "Exit status: 0 success or valid, 1 invalid, 2 usage error, unusable input or failed output.\n";

constexpr std::string_view kKeygenHelp =
    "usage: velmora keygen NAME [--force]\n"
    "\n"
    "Makes a new key pair and writes the private key to NAME.key (readable by you\n"
    "alone) and the public key to NAME.pub; \"keygen carol.key\" writes carol.key\n"
    "and carol.pub. Each file holds a first line naming what it holds and the key\n"
    "id (\"velmora public key 3F2A9C01D4E5B6A7\"), then the key's text. Both files\n"
    "appear together or not at all. Existing files are never replaced unless\n"
    "--force is given.\n";

constexpr std::string_view kSignHelp =
    "usage: velmora sign KEY FILE [-o OUT] [--force]\n"
    "\n"
    "Signs FILE with the private key in KEY and writes the signature to FILE.sig,\n"
    "or to OUT with -o (\"-o -\": standard output). FILE \"-\" signs standard input,\n"
    "and the signature then goes to standard output unless -o names a file. The\n"
    "signature file holds \"velmora signature KEYID\" and the 44-character text. An\n"
    "existing file is never replaced unless --force is given. KEY must be\n"
    "accessible to its owner alone. Messages are at most 4294967295 bytes.\n";

constexpr std::string_view kVerifyHelp =
    "usage: velmora verify KEY FILE\n"
    "       velmora verify KEY SIGNATURE FILE\n"
    "\n"
    "Checks the signature of FILE against the public key in KEY. The signature is\n"
    "read from FILE.sig, or from SIGNATURE: a signature file or the 44-character\n"
    "text itself. FILE \"-\" is standard input, which needs SIGNATURE. Prints\n"
    "\"valid\" (exit 0) or \"invalid\" (exit 1); a signature made with another key\n"
    "is invalid, and standard error names both keys.\n";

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

// What the first line of a file says it holds: "velmora " and this.
std::string_view KindLabel(TextKind kind) {
  switch (kind) {
    case TextKind::privateKey:
      return "private key";
    case TextKind::publicKey:
      return "public key";
    case TextKind::signature:
      break;
  }
  return "signature";
}

std::string KindName(TextKind kind) {
  return "a " + std::string(KindLabel(kind));
}

bool HasKindShape(std::string_view text, TextKind kind) {
  return kind == TextKind::privateKey ? HasTextShape(text, kPrivateKeyLength, 2)
                                      : HasTextShape(text, kPublicKeyLength, 1);
}

// A key id as 16 upper-case hex digits and a NUL; empty when unknown (a bare
// private key or signature text carries none).
struct KeyId {
  char digits[kKeyIdDigits + 1] = {};
  bool Known() const { return digits[0] != '\0'; }
  std::string_view View() const { return {digits, Known() ? kKeyIdDigits : 0}; }
};

KeyId KeyIdOf(std::string_view publicKeyText) {
  std::uint8_t digest[20];
  velmora::Sha1Digest(digest, static_cast<std::uint32_t>(publicKeyText.size()),
                      publicKeyText.data());
  constexpr char kHex[] = "0123456789ABCDEF";
  KeyId id;
  for (std::size_t i = 0; i < kKeyIdDigits / 2; ++i) {
    id.digits[2 * i] = kHex[digest[i] >> 4];
    id.digits[2 * i + 1] = kHex[digest[i] & 15];
  }
  return id;
}

// Reads a key id written in hex, either case; false when `text` is not one.
bool ParseKeyId(std::string_view text, KeyId& id) {
  if (text.size() != kKeyIdDigits) return false;
  for (std::size_t i = 0; i < kKeyIdDigits; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    id.digits[i] = c;
  }
  id.digits[kKeyIdDigits] = '\0';
  return true;
}

// What a key or signature file holds, as far as its content tells.
enum class Found { privateKey, publicKey, signature, publicKeyOrSignature, nothing };

Found FoundKind(TextKind kind) {
  switch (kind) {
    case TextKind::privateKey:
      return Found::privateKey;
    case TextKind::publicKey:
      return Found::publicKey;
    case TextKind::signature:
      break;
  }
  return Found::signature;
}

// Splits a file's content into its text and, when it has one, its first line
// ("velmora KIND [KEYID]"). A bare 44-character text may be a public key or a
// signature: the two have the same shape.
Found ParseTextFile(std::string_view content, std::string_view& text, KeyId& id,
                    bool& idMalformed) {
  id = KeyId{};
  idMalformed = false;
  content = Trimmed(content);
  constexpr std::string_view kPrefix = "velmora ";
  if (content.substr(0, kPrefix.size()) != kPrefix) {
    text = content;
    if (HasKindShape(content, TextKind::privateKey)) return Found::privateKey;
    if (HasKindShape(content, TextKind::publicKey)) return Found::publicKeyOrSignature;
    return Found::nothing;
  }
  const std::size_t lineEnd = content.find('\n');
  if (lineEnd == std::string_view::npos) return Found::nothing;
  const std::string_view header = Trimmed(content.substr(kPrefix.size(), lineEnd - kPrefix.size()));
  text = Trimmed(content.substr(lineEnd + 1));
  for (const TextKind kind : {TextKind::privateKey, TextKind::publicKey, TextKind::signature}) {
    const std::string_view label = KindLabel(kind);
    if (header.substr(0, label.size()) != label) continue;
    const std::string_view rest = header.substr(label.size());
    if (!rest.empty()) {
      if (rest[0] != ' ' || !ParseKeyId(Trimmed(rest), id)) idMalformed = true;
    }
    return FoundKind(kind);
  }
  return Found::nothing;
}

// Reads the key or signature text of `kind` from the file `name` into `out`
// (its characters and a NUL), ignoring whitespace around it, and the key id its
// first line gives, if any; for a public key, the id of its text. The text goes
// from the system into a wiped buffer and from there into `out`, and nowhere
// else.
// How a file that cannot be read is named: a file operand, or the SIGNATURE
// operand, which may have been meant as the text itself.
enum class Naming { file, argument };

bool ReadTextFile(const std::string& name, TextKind kind, char* out, std::size_t outSize, KeyId& id,
                  int& status, Naming naming = Naming::file) {
  SecretText<kTextFileLimit> file;
  std::size_t size = 0;
  bool othersHaveAccess = false;
  SystemError error = 0;
  const FileOpen opened = platform::ReadSmallFile(name.c_str(), file.text, sizeof file.text, size,
                                                  othersHaveAccess, error);
  const std::string doesNotHold = name + " does not hold " + KindName(kind);
  switch (opened) {
    case FileOpen::opened:
      break;
    case FileOpen::failed:
      status =
          naming == Naming::file
              ? FailWithReason("cannot read " + name, error)
              : FailWithReason(
                    name + " is not a signature text, and cannot be read as a file either", error);
      return false;
    case FileOpen::notRegularFile:
      status =
          Fail(name + (naming == Naming::file ? " is not a regular file"
                                              : " is not a signature text, nor a regular file"));
      return false;
    case FileOpen::tooLarge:
      status =
          Fail(doesNotHold + " (it is larger than " + std::to_string(kTextFileLimit) + " bytes)");
      return false;
  }
  std::string_view text;
  bool idMalformed = false;
  const Found found = ParseTextFile({file.text, size}, text, id, idMalformed);
  switch (found) {
    case Found::privateKey:
    case Found::publicKey:
    case Found::signature:
      if (found != FoundKind(kind)) {
        const TextKind held = found == Found::privateKey  ? TextKind::privateKey
                              : found == Found::publicKey ? TextKind::publicKey
                                                          : TextKind::signature;
        status = Fail(name + " holds " + KindName(held) + ", not " + KindName(kind));
        return false;
      }
      break;
    case Found::publicKeyOrSignature:
      if (kind == TextKind::privateKey) {
        status = Fail(name + " holds a public key or a signature, not a private key");
        return false;
      }
      break;
    case Found::nothing:
      break;
  }
  if (found == Found::nothing || !HasKindShape(text, kind) || text.size() >= outSize) {
    status = Fail(doesNotHold);
    return false;
  }
  if (idMalformed) {
    status = Fail(doesNotHold + " (its first line has no valid key id)");
    return false;
  }
  // As ssh does: a key others could read or replace may be theirs as well.
  if (kind == TextKind::privateKey && othersHaveAccess) {
    status = Fail(name + " is open to other users; a private key must be accessible to its " +
                  "owner alone: chmod 600 " + name);
    return false;
  }
  if (kind == TextKind::publicKey) {
    const KeyId own = KeyIdOf(text);
    if (id.Known() && id.View() != own.View()) {
      status = Fail(name + " names key " + std::string(id.View()) + " but holds key " +
                    std::string(own.View()));
      return false;
    }
    id = own;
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

// A message file cut short while mapped reads as zeros from the cut on: no
// result may come of it.
int ChangedError(const std::string& name) {
  return Fail("cannot read " + name + ": it changed while being read");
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

// The options a command accepts, and what the command line gave.
struct Options {
  bool acceptsForce = false;
  bool acceptsOutput = false;
  bool force = false;
  bool hasOutput = false;
  std::string output;
  std::vector<std::string> operands;
};

// Sorts the arguments into options and operands ("-" is an operand); false
// (after a message) on an unknown option or one without its value.
bool ParseOptions(const std::vector<std::string>& arguments, std::string_view command,
                  Options& options, int& status) {
  const std::string help = std::string(command) + " ";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (options.acceptsForce && a == "--force") {
      options.force = true;
    } else if (options.acceptsOutput && (a == "-o" || a == "--output")) {
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        status = UsageError(a + " needs a file name, or \"-\" for standard output", help);
        return false;
      }
      options.hasOutput = true;
      options.output = arguments[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      status = UsageError("unknown option " + a, help);
      return false;
    } else {
      options.operands.push_back(a);
    }
  }
  return true;
}

// A new file written under a temporary name and given its name once complete;
// whatever is still pending is removed on the way out.
struct PendingOutput {
  platform::PendingFile file;
  ~PendingOutput() { platform::DiscardPendingFile(file); }
};

int ExistsError(const std::string& name) {
  return Fail(name + " exists; use --force to replace it");
}

// Builds "velmora KIND KEYID\nTEXT\n" (no KEYID when unknown) in `out`, which
// has room for it; returns its length.
std::size_t FormatTextFile(TextKind kind, const KeyId& id, std::string_view text, char* out) {
  std::size_t length = 0;
  const auto append = [&](std::string_view part) {
    std::memcpy(out + length, part.data(), part.size());
    length += part.size();
  };
  append("velmora ");
  append(KindLabel(kind));
  if (id.Known()) {
    append(" ");
    append(id.View());
  }
  append("\n");
  append(text);
  append("\n");
  return length;
}

// Room for the longest file FormatTextFile makes.
constexpr std::size_t kTextFileSize = 64 + kPublicKeyLength + kKeyIdDigits;

// Writes `size` bytes as the new file `name`: never replacing an existing one
// without `force`, and never leaving a partial file behind.
int WriteNewFile(const std::string& name, unsigned mode, const char* bytes, std::size_t size,
                 bool force) {
  PendingOutput pending;
  SystemError error = 0;
  if (!platform::CreatePendingFile(name.c_str(), mode, pending.file, error) ||
      !platform::CompletePendingFile(pending.file, bytes, size, error)) {
    return FailWithReason("cannot write " + name, error);
  }
  switch (platform::PublishPendingFile(pending.file, name.c_str(), force, error)) {
    case platform::FilePublish::published:
      return kSuccess;
    case platform::FilePublish::exists:
      return ExistsError(name);
    case platform::FilePublish::failed:
      break;
  }
  return FailWithReason("cannot write " + name, error);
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

int Keygen(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) return PrintAll(kKeygenHelp);
  Options options;
  options.acceptsForce = true;
  int status = kFailure;
  if (!ParseOptions(arguments, "keygen", options, status)) return status;
  const std::vector<std::string>& operands = options.operands;
  const bool force = options.force;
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
  SystemError error = 0;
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

int Sign(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) return PrintAll(kSignHelp);
  Options options;
  options.acceptsForce = true;
  options.acceptsOutput = true;
  int status = kFailure;
  if (!ParseOptions(arguments, "sign", options, status)) return status;
  const std::vector<std::string>& operands = options.operands;
  if (operands.size() != 2) {
    return UsageError("sign takes KEY and FILE (\"-\" for standard input)", "sign ");
  }
  const std::string& messageName = operands[1];
  // Standard input has no name to put ".sig" after: its signature is printed.
  const std::string output =
      options.hasOutput ? options.output : (messageName == "-" ? "-" : messageName + ".sig");
  const bool toStandardOutput = output == "-";

  SecretText<VELMORA_PRIVATE_KEY_BUFFER> key;
  KeyId id;
  if (!ReadTextFile(operands[0], TextKind::privateKey, key.text, sizeof key.text, id, status)) {
    return status;
  }
  // Refused before the message is read; publishing checks again, atomically.
  if (!toStandardOutput && !options.force && platform::NameExists(output.c_str())) {
    return ExistsError(output);
  }
  Message message;
  if (!OpenMessage(messageName, message, status)) return status;
  char signature[VELMORA_SIGNATURE_BUFFER];
  const bool made = ECDSA_Sign(key.text, message.bytes, message.size, signature) == 1;
  const bool changed = platform::MappedFileChanged(message.file);
  CloseMessage(message);
  if (changed) return ChangedError(messageName);
  if (!made) return Fail(operands[0] + " does not hold a valid private key");

  char file[kTextFileSize];
  const std::size_t size =
      FormatTextFile(TextKind::signature, id, {signature, kSignatureLength}, file);
  if (toStandardOutput) return PrintAll({file, size});
  return WriteNewFile(output, 0644, file, size, options.force);
}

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

int Verify(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) return PrintAll(kVerifyHelp);
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "verify", options, status)) return status;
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
  const bool changed = platform::MappedFileChanged(message.file);
  CloseMessage(message);
  if (changed) return ChangedError(messageName);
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
