#include "tools/velmora/key_files.h"

#include <cstring>

#include "platform/small_file.h"
#include "tools/velmora/report.h"
#include "tools/velmora/secret_text.h"

namespace velmora::cli {
namespace {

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

// `text` without leading and trailing spaces, tabs and line breaks.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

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

// A key or signature file as read, before it is judged: its bytes, in a
// wiped buffer, and what they hold.
struct LoadedFile {
  SecretText<kTextFileLimit> bytes;
  bool othersHaveAccess = false;
  std::string_view content;  // all of it
  Found found = Found::nothing;
  std::string_view text;
  KeyId id;
  bool idMalformed = false;
};

// Reads the file `name` that should hold `what` ("a public key") into `file`.
bool LoadTextFile(const std::string& name, std::string_view what, Naming naming, LoadedFile& file,
                  int& status) {
  std::size_t size = 0;
  platform::SystemError error = 0;
  const platform::FileOpen opened = platform::ReadSmallFile(
      name.c_str(), file.bytes.text, sizeof file.bytes.text, size, file.othersHaveAccess, error);
  switch (opened) {
    case platform::FileOpen::opened:
      break;
    case platform::FileOpen::failed:
      status =
          naming == Naming::file
              ? FailWithReason("cannot read " + name, error)
              : FailWithReason(
                    name + " is not a signature text, and cannot be read as a file either", error);
      return false;
    case platform::FileOpen::notRegularFile:
      status =
          Fail(name + (naming == Naming::file ? " is not a regular file"
                                              : " is not a signature text, nor a regular file"));
      return false;
    case platform::FileOpen::tooLarge:
      status = Fail(name + " does not hold " + std::string(what) + " (it is larger than " +
                    std::to_string(kTextFileLimit) + " bytes)");
      return false;
  }
  file.content = {file.bytes.text, size};
  file.found = ParseTextFile(file.content, file.text, file.id, file.idMalformed);
  return true;
}

// Takes the text of `kind` from `file`, and the key id: the one its first line
// names, if any; for a public key, the id of its text. False, after a message,
// when the file holds another kind, a malformed text or id, or is a private key
// others have access to.
bool AcceptText(const std::string& name, TextKind kind, const LoadedFile& file,
                std::string_view& text, KeyId& id, int& status) {
  const Found found = file.found;
  const std::string doesNotHold = name + " does not hold " + KindName(kind);
  // A key in a standard form where velmora's text belongs: say which.
  if (kind != TextKind::privateKey &&
      file.content.find("PRIVATE KEY-----") != std::string_view::npos) {
    status = Fail(name + " holds a private key, not " + KindName(kind));
    return false;
  }
  if (kind == TextKind::publicKey &&
      file.content.find("-----BEGIN PUBLIC KEY-----") != std::string_view::npos) {
    status = Fail(name + " holds a PEM public key; \"velmora import-public " + name +
                  "\" turns it into a velmora public key");
    return false;
  }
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
  text = file.text;
  id = file.id;
  if (found == Found::nothing || !HasKindShape(text, kind)) {
    status = Fail(doesNotHold);
    return false;
  }
  if (file.idMalformed) {
    status = Fail(doesNotHold + " (its first line has no valid key id)");
    return false;
  }
  // As ssh does: a key others could read or replace may be theirs as well.
  if (kind == TextKind::privateKey && file.othersHaveAccess) {
    status = FailOpenToOthers(name);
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
  return true;
}

}  // namespace

bool IsSignatureText(std::string_view text) {
  return HasTextShape(text, kSignatureLength, 1);
}

bool IsPublicKeyText(std::string_view text) {
  return HasKindShape(text, TextKind::publicKey);
}

bool IsPrivateKeyText(std::string_view text) {
  return HasKindShape(text, TextKind::privateKey);
}

bool ReadTextFile(const std::string& name, TextKind kind, char* out, std::size_t outSize, KeyId& id,
                  int& status, Naming naming) {
  LoadedFile file;
  if (!LoadTextFile(name, KindName(kind), naming, file, status)) return false;
  std::string_view text;
  if (!AcceptText(name, kind, file, text, id, status)) return false;
  if (text.size() >= outSize) {
    status = Fail(name + " does not hold " + KindName(kind));
    return false;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

bool TextFromContent(const std::string& name, std::string_view content, TextKind kind,
                     bool othersHaveAccess, char* out, std::size_t outSize, KeyId& id,
                     int& status) {
  LoadedFile file;
  file.othersHaveAccess = othersHaveAccess;
  file.content = content;
  file.found = ParseTextFile(content, file.text, file.id, file.idMalformed);
  std::string_view text;
  if (!AcceptText(name, kind, file, text, id, status)) return false;
  if (text.size() >= outSize) {
    status = Fail(name + " does not hold " + KindName(kind));
    return false;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

int FailOpenToOthers(const std::string& name) {
  return Fail(name + " is open to other users; a private key must be accessible to its " +
              "owner alone: chmod 600 " + name);
}

bool ReadKeyIdOfFile(const std::string& name, KeyId& id, int& status) {
  LoadedFile file;
  if (!LoadTextFile(name, "a key or a signature", Naming::file, file, status)) return false;
  TextKind kind = TextKind::publicKey;
  switch (file.found) {
    case Found::privateKey:
      kind = TextKind::privateKey;
      break;
    case Found::signature:
      kind = TextKind::signature;
      break;
    case Found::publicKey:
    case Found::publicKeyOrSignature:
      break;
    case Found::nothing:
      status = Fail(name + " does not hold a key or a signature");
      return false;
  }
  std::string_view text;
  if (!AcceptText(name, kind, file, text, id, status)) return false;
  if (!id.Known()) {
    status = Fail(name + " holds " + KindName(kind) + " without a key id");
    return false;
  }
  return true;
}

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

}  // namespace velmora::cli
