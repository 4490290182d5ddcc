// velmora: make keys, sign and verify from the command line, through
// libvelmora.so like any other host.
//
//   velmora keygen NAME [--force]       NAME.key (mode 0600) and NAME.pub
//   velmora sign NAME.key [FILE]        prints the signature of FILE or stdin
//   velmora verify NAME.pub SIGNATURE [FILE]
//   velmora curve
//
// Exit status: 0 success (signature valid), 1 signature invalid, 2 usage error
// or unreadable file.

#include "lib/velmora.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "lib/domain_parameters.h"
#include "platform/mapped_file.h"
#include "platform/owned_file.h"
#include "platform/standard_output.h"
#include "primitives/secure_wipe.h"

namespace {

using velmora::platform::FileWrite;
using velmora::platform::WriteOwnedFile;
using velmora::platform::WriteStandardError;
using velmora::platform::WriteStandardOutput;

constexpr int kSuccess = 0;
constexpr int kInvalid = 1;
constexpr int kUsage = 2;

constexpr std::string_view kMainHelp =
    "usage: velmora COMMAND [ARGUMENTS]\n"
    "\n"
    "ECDSA signatures over velmora's 128-bit curve; messages are hashed with SHA-1.\n"
    "Keys and signatures are short base64 texts: a private key has 24 characters,\n"
    "a public key and a signature 44 each.\n"
    "\n"
    "commands:\n"
    "  keygen NAME [--force]             write a new key pair to NAME.key and NAME.pub\n"
    "  sign NAME.key [FILE]              print the signature of FILE (or standard input)\n"
    "  verify NAME.pub SIGNATURE [FILE]  check a signature; prints \"valid\" or \"invalid\"\n"
    "  curve                             print the curve's domain parameters\n"
    "\n"
    "\"velmora COMMAND --help\" describes one command.\n"
    "Exit status: 0 success or valid, 1 invalid, 2 usage error or unreadable file.\n";

constexpr std::string_view kKeygenHelp =
    "usage: velmora keygen NAME [--force]\n"
    "\n"
    "Makes a new key pair and writes the private key to NAME.key (24 characters,\n"
    "readable by you alone) and the public key to NAME.pub (44 characters). Existing\n"
    "files are never replaced unless --force is given.\n";

constexpr std::string_view kSignHelp =
    "usage: velmora sign NAME.key [FILE]\n"
    "\n"
    "Signs FILE, or standard input when FILE is missing or \"-\", with the private\n"
    "key in NAME.key and prints the 44-character signature.\n";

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

void Print(std::string_view text) {
  WriteStandardOutput(text.data(), text.size());
}

int Fail(const std::string& message) {
  WriteStandardError(("velmora: " + message).c_str());
  return kUsage;
}

int UsageError(const std::string& message, std::string_view command) {
  return Fail(message + " (see \"velmora " + std::string(command) + "--help\")");
}

bool Read(std::istream& in, std::string& content) {
  content.clear();
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    content.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  return !in.bad();
}

// The whole of `name`, or of standard input for "-".
bool ReadInput(const std::string& name, std::string& content) {
  if (name == "-") return Read(std::cin, content);
  std::ifstream in(name, std::ios::binary);
  return in.is_open() && Read(in, content);
}

// A key or signature file may end in one line break.
std::string WithoutLineBreak(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

bool LooksLikeSignature(std::string_view text) {
  if (text.size() != 44 || text[43] != '=') return false;
  for (std::size_t i = 0; i < 43; ++i) {
    const char c = text[i];
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!alphabet) return false;
  }
  return true;
}

// A key text on the stack, wiped on every way out of the scope that holds it.
// Key texts never enter a std::string or a stream buffer, which would leave
// copies behind in freed memory.
template <std::size_t N>
struct SecretText {
  char text[N] = {};
  SecretText() = default;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { velmora::SecureWipe(text); }
};

using KeyText = SecretText<48>;

// Reads a key file whose text must have `length` (24 or 44) characters, and may
// end in one line break, into `key`. The text goes straight from the file's
// mapping into `key`.
bool ReadKey(const std::string& name, std::size_t length, KeyText& key, int& status) {
  velmora::platform::MappedFile file;
  if (!velmora::platform::MapFile(name.c_str(), file)) {
    status = Fail("cannot read " + name);
    return false;
  }
  std::size_t size = file.size;
  if (size > 0 && file.text[size - 1] == '\n') --size;
  if (size > 0 && file.text[size - 1] == '\r') --size;
  const bool holdsKey = size == length && std::memchr(file.text, '\0', size) == nullptr;
  if (holdsKey) std::memcpy(key.text, file.text, size);
  velmora::platform::UnmapFile(file);
  if (!holdsKey) {
    status = Fail(name + " does not hold a " + (length == 24 ? "private" : "public") + " key");
    return false;
  }
  return true;
}

bool ReadMessage(const std::string& name, std::string& message, int& status) {
  if (!ReadInput(name, message)) {
    status = Fail("cannot read " + (name == "-" ? std::string("standard input") : name));
    return false;
  }
  if (message.size() > std::numeric_limits<std::uint32_t>::max()) {
    status = Fail((name == "-" ? std::string("standard input") : name) + " is larger than 4 GiB");
    return false;
  }
  return true;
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

int Keygen(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) {
    Print(kKeygenHelp);
    return kSuccess;
  }
  std::vector<std::string> operands;
  bool force = false;
  int status = kUsage;
  if (!Operands(arguments, "keygen", operands, &force, status)) return status;
  if (operands.size() != 1 || operands[0].empty()) {
    return UsageError("keygen takes one NAME", "keygen ");
  }
  const std::string privateName = operands[0] + ".key";
  const std::string publicName = operands[0] + ".pub";

  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  SecretText<VELMORA_PRIVATE_KEY_BUFFER> privateKey;  // the NUL's place takes the line break
  if (ECDSA_Keygen(publicKey, privateKey.text) != 1) return Fail("key generation failed");
  privateKey.text[VELMORA_PRIVATE_KEY_BUFFER - 1] = '\n';
  const std::string publicText = std::string(publicKey) + "\n";

  // Check both names before writing either, so a refusal leaves no half pair.
  if (!force) {
    for (const auto* name : {&privateName, &publicName}) {
      if (std::filesystem::exists(std::filesystem::symlink_status(*name))) {
        return Fail(*name + " exists; use --force to replace it");
      }
    }
  }
  const FileWrite wrotePrivate =
      WriteOwnedFile(privateName.c_str(), privateKey.text, sizeof privateKey.text, 0600, force);
  if (wrotePrivate == FileWrite::exists) {
    return Fail(privateName + " exists; use --force to replace it");
  }
  if (wrotePrivate != FileWrite::written) return Fail("cannot write " + privateName);
  const FileWrite wrotePublic =
      WriteOwnedFile(publicName.c_str(), publicText.data(), publicText.size(), 0644, force);
  if (wrotePublic == FileWrite::exists) {
    return Fail(publicName + " exists; use --force to replace it");
  }
  if (wrotePublic != FileWrite::written) return Fail("cannot write " + publicName);
  return kSuccess;
}

int Sign(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) {
    Print(kSignHelp);
    return kSuccess;
  }
  std::vector<std::string> operands;
  int status = kUsage;
  if (!Operands(arguments, "sign", operands, nullptr, status)) return status;
  if (operands.empty() || operands.size() > 2) {
    return UsageError("sign takes NAME.key and at most one FILE", "sign ");
  }
  KeyText key;
  std::string message;
  if (!ReadKey(operands[0], 24, key, status)) return status;
  if (!ReadMessage(operands.size() == 2 ? operands[1] : "-", message, status)) return status;

  char signature[VELMORA_SIGNATURE_BUFFER];
  const int result =
      ECDSA_Sign(key.text, message.data(), static_cast<std::uint32_t>(message.size()), signature);
  if (result != 1) return Fail(operands[0] + " does not hold a valid private key");
  Print(signature);
  Print("\n");
  return kSuccess;
}

int Verify(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) {
    Print(kVerifyHelp);
    return kSuccess;
  }
  std::vector<std::string> operands;
  int status = kUsage;
  if (!Operands(arguments, "verify", operands, nullptr, status)) return status;
  if (operands.size() < 2 || operands.size() > 3) {
    return UsageError("verify takes NAME.pub, SIGNATURE and at most one FILE", "verify ");
  }
  KeyText key;
  if (!ReadKey(operands[0], 44, key, status)) return status;
  std::string signature = operands[1];
  if (!LooksLikeSignature(signature)) {
    std::string content;
    if (!ReadInput(signature, content)) return Fail("cannot read " + signature);
    signature = WithoutLineBreak(content);
  }
  std::string message;
  if (!ReadMessage(operands.size() == 3 ? operands[2] : "-", message, status)) return status;

  const bool valid =
      ECDSA_Verify(key.text, message.data(), static_cast<std::uint32_t>(message.size()),
                   signature.c_str()) == 1;
  Print(valid ? "valid\n" : "invalid\n");
  return valid ? kSuccess : kInvalid;
}

std::string Hex(const velmora::U128& value) {
  char text[35] = "0x";
  for (int limb = 3; limb >= 0; --limb) {
    std::snprintf(text + 2 + 8 * (3 - limb), 9, "%08x", value.limb[limb]);
  }
  return text;
}

int Curve(const std::vector<std::string>& arguments) {
  if (WantsHelp(arguments)) {
    Print(kCurveHelp);
    return kSuccess;
  }
  if (!arguments.empty()) return UsageError("curve takes no arguments", "curve ");
  const auto& curve = velmora::kDomainParameters;
  const std::string text = "p = " + Hex(curve.p) + "\na = " + Hex(curve.a) +
                           "\nb = " + Hex(curve.b) + "\nn = " + Hex(curve.n) +
                           "\ngx = " + Hex(curve.G.x) + "\ngy = " + Hex(curve.G.y) + "\n";
  Print(text);
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Windows opens standard input in text mode, which turns CR LF into LF and ends
  // the input at a Ctrl-Z byte; a message must reach ECDSA_Sign byte for byte.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  if (argc < 2) return UsageError("missing command", "");
  const std::string command = argv[1];
  const std::vector<std::string> arguments(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    Print(kMainHelp);
    return kSuccess;
  }
  if (command == "keygen") return Keygen(arguments);
  if (command == "sign") return Sign(arguments);
  if (command == "verify") return Verify(arguments);
  if (command == "curve") return Curve(arguments);
  return UsageError("unknown command " + command, "");
}
