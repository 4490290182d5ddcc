#pragma once

// Key and signature files: a first line naming what the file holds and the
// key id ("velmora public key 3F2A9C01D4E5B6A7"), then the base64 text; a file
// with the bare text alone is read as well.

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/velmora.h"
#include "tools/velmora/key_id.h"

namespace velmora::cli {

constexpr std::size_t kPrivateKeyLength = VELMORA_PRIVATE_KEY_BUFFER - 1;
constexpr std::size_t kPublicKeyLength = VELMORA_PUBLIC_KEY_BUFFER - 1;
constexpr std::size_t kSignatureLength = VELMORA_SIGNATURE_BUFFER - 1;
// Key and signature files are read no further than this: a key text with
// generous whitespace around it fits many times over.
constexpr std::size_t kTextFileLimit = 512;
// Room for the longest file FormatTextFile makes.
constexpr std::size_t kTextFileSize = 64 + kPublicKeyLength + kKeyIdDigits;

enum class TextKind { privateKey, publicKey, signature };

bool IsSignatureText(std::string_view text);
bool IsPublicKeyText(std::string_view text);
bool IsPrivateKeyText(std::string_view text);

// How a file that cannot be read is named: a file operand, or the SIGNATURE
// operand, which may have been meant as the text itself.
enum class Naming { file, argument };

// Reads the key or signature text of `kind` from the file `name` into `out`
// (its characters and a NUL), ignoring whitespace around it, and the key id its
// first line gives, if any; for a public key, the id of its text. The text goes
// from the system into a wiped buffer and from there into `out`, and nowhere
// else. False, after a message in `status`, when the file is unusable.
bool ReadTextFile(const std::string& name, TextKind kind, char* out, std::size_t outSize, KeyId& id,
                  int& status, Naming naming = Naming::file);

// The key id of a key or signature file: for a public key (or a bare
// 44-character text) the id of its text, for a private key or a signature the
// one its first line names. False, after a message, when it holds none.
bool ReadKeyIdOfFile(const std::string& name, KeyId& id, int& status);

// ReadTextFile's work on a file already read: `content`, whose group or others
// have access to it when `othersHaveAccess` (refused for a private key).
bool TextFromContent(const std::string& name, std::string_view content, TextKind kind,
                     bool othersHaveAccess, char* out, std::size_t outSize, KeyId& id, int& status);

// The failure for a private key file its group or others have access to.
int FailOpenToOthers(const std::string& name);

// Builds "velmora KIND KEYID\nTEXT\n" (no KEYID when unknown) in `out`, which
// has room for kTextFileSize bytes; returns its length.
std::size_t FormatTextFile(TextKind kind, const KeyId& id, std::string_view text, char* out);

}  // namespace velmora::cli
