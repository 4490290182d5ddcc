// velmora digest FILE [--binary]: e = SHA-1(FILE) mod n, the 16 big-endian
// bytes a standard ECDSA verifier takes as the "digest" of FILE.

#include <cstdint>
#include <string>

#include "primitives/sha1.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/formats/digest_scalar.h"
#include "tools/velmora/message_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kDigestOptions[] = {{"--binary", "", ""}};

}  // namespace

// The digest is computed before MessageChanged is asked, so a file that changed while it was being
// read is reported with ChangedError instead of being digested; the message is closed on that path
// too.
int RunDigest(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "digest", kDigestOptions, options, status)) return status;
  if (options.operands.size() != 1) {
    return UsageError("digest takes one FILE (\"-\" for standard input)", "digest ");
  }
  const std::string& name = options.operands[0];
  Message message;
  if (!OpenMessage(name, message, status)) return status;
  std::uint8_t digest[20];
  velmora::Sha1Digest(digest, message.size, message.bytes);
  const bool changed = MessageChanged(message);
  CloseMessage(message);
  if (changed) return ChangedError(name);
  // DigestScalarVar turns the 20-byte SHA-1 digest into e, a formats::Integer128 whose bytes
  // --binary prints exactly as they are.
  const formats::Integer128 e = formats::DigestScalarVar(digest);
  if (options.Has("--binary")) return PrintAll({reinterpret_cast<const char*>(e.data()), e.size()});
  // Each byte gives two lowercase hex characters, high nibble first: 0x3f gives "3" (0x3f >> 4 =
  // 3), then "f" (0x3f & 15 = 15).
  constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : e) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return PrintAll(hex + "\n");
}

}  // namespace velmora::cli
