/*
 * Reads and writes PEM text. PemDecode walks the lines with NextLine until a BEGIN line carries a
 * wanted label, then hands the same position to DecodeBody. DecodeBody gathers the non-space
 * characters into quads of four and decodes each quad straight into `der`, stopping at the first
 * END line, header line or bad quad. LooksLikePem uses the same line walk. PemEncode is the
 * reverse, 48 bytes to each 64-character line. The scratch buffers that hold decoded bytes are
 * wiped before DecodeBody returns.
 */
#include "tools/velmora/formats/pem.h"

#include "lib/text/base64.h"
#include "primitives/secure_wipe.h"

namespace velmora::formats {
namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";
constexpr std::size_t kLineLength = 64;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
  return line;
}

// The next line of `text` from `position`, which moves past it.
std::string_view NextLine(std::string_view text, std::size_t& position) {
  // With no '\n' left, position jumps to text.size(), which ends every caller's loop. For "ab\ncd"
  // from 0: end is 2, the line is "ab" and position becomes 3; the next call finds no '\n',
  // returns "cd" and sets position to 5. Trimmed drops the '\r' of a CR LF ending.
  const std::size_t end = text.find('\n', position);
  const std::size_t stop = end == std::string_view::npos ? text.size() : end;
  const std::string_view line = text.substr(position, stop - position);
  position = end == std::string_view::npos ? text.size() : end + 1;
  return Trimmed(line);
}

// The label of a "-----BEGIN LABEL-----" (or END) line; false when it is none.
bool LabelOf(std::string_view line, std::string_view prefix, std::string_view& label) {
  // The size test keeps the subtraction below from underflowing. An empty label, as in "-----BEGIN
  // -----", still passes.
  if (!line.starts_with(prefix) || !line.ends_with(kDashes) ||
      line.size() < prefix.size() + kDashes.size()) {
    return false;
  }
  label = line.substr(prefix.size(), line.size() - prefix.size() - kDashes.size());
  return true;
}

// Decodes the base64 lines of a block, quad by quad, into `der`.
Decoded DecodeBody(std::string_view text, std::size_t& position, std::string_view label,
                   std::span<std::uint8_t> der, std::size_t& size, std::string& problem) {
  // The prefix that every message below starts with.
  const std::string block = "its " + std::string(label) + " block";
  char quad[4];
  std::uint8_t bytes[3];
  std::size_t filled = 0;
  bool ended = false;  // a quad with "=" padding came: nothing more may
  size = 0;
  // Stays malformed unless the matching END line comes with whole, non-empty base64; unsupported
  // is the only other outcome that is set.
  Decoded outcome = Decoded::malformed;
  std::size_t lineNumber = 0;
  while (position < text.size()) {
    const std::string_view line = NextLine(text, position);
    ++lineNumber;
    std::string_view endLabel;
    // The END test comes before the characters are read, so any END line stops the block, whatever
    // its label.
    if (LabelOf(line, kEnd, endLabel)) {
      if (endLabel != label) {
        problem = block + " ends with -----END " + std::string(endLabel) + "-----";
      } else if (filled != 0) {
        problem = block + " is not whole base64 (its length is not a multiple of 4)";
      } else if (size == 0) {
        problem = block + " is empty";
      } else {
        outcome = Decoded::ok;
      }
      break;
    }
    // Any colon is taken for a header line, because a colon is not in the base64 alphabet.
    if (line.find(':') != std::string_view::npos) {
      if (line.starts_with("Proc-Type:") || line.starts_with("DEK-Info:")) {
        problem = block +
                  " is encrypted in OpenSSL's traditional way, which velmora does not read "
                  "(openssl pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 converts it)";
        outcome = Decoded::unsupported;
      } else {
        problem = block + " has a header line (line " + std::to_string(lineNumber) +
                  " of the block); velmora reads none";
      }
      break;
    }
    for (char c : line) {
      if (IsSpace(c)) continue;
      // After a padded quad, one more non-space character is an error, even on a later line.
      if (ended) {
        problem = block + " goes on after its \"=\" padding";
        position = text.size();
        break;
      }
      quad[filled++] = c;
      if (filled < 4) continue;
      filled = 0;
      // A quad with "=" padding yields fewer than 3 bytes ("QQ==" gives one in standard base64),
      // and 0 is taken as a failure to decode.
      const std::int32_t count = Base64DecodeCounted(quad, 4, bytes);
      if (count == 0) {
        problem = block + " is not base64 (line " + std::to_string(lineNumber) + " of the block)";
        position = text.size();
        break;
      }
      // size never exceeds der.size(), so this difference cannot wrap. The check runs before any
      // byte is written, so `der` is never overrun.
      if (static_cast<std::size_t>(count) > der.size() - size) {
        problem = block + " is larger than " + std::to_string(der.size()) + " bytes";
        position = text.size();
        break;
      }
      for (std::int32_t i = 0; i < count; ++i) der[size++] = bytes[i];
      ended = count < 3;
    }
    // Leaves the while loop after a problem found inside the character loop.
    if (!problem.empty()) break;
  }
  // The text ran out with no END line and no other problem recorded.
  if (outcome == Decoded::malformed && problem.empty()) {
    problem = block + " has no -----END " + std::string(label) + "----- line";
  }
  // Bytes of the last quad may remain here; `der` is the caller's to wipe.
  SecureWipe(quad);
  SecureWipe(bytes);
  return outcome;
}

}  // namespace

std::string PemEncode(std::string_view label, std::span<const std::uint8_t> der) {
  std::string text = std::string(kBegin) + std::string(label) + std::string(kDashes) + "\n";
  char line[kLineLength + 1];
  constexpr std::size_t kBytesPerLine = kLineLength / 4 * 3;
  // An empty `der` gives only the BEGIN and END lines. 100 bytes give lines of 48, 48 and 4 bytes,
  // that is 64, 64 and 8 characters.
  for (std::size_t i = 0; i < der.size(); i += kBytesPerLine) {
    const std::size_t count = std::min(kBytesPerLine, der.size() - i);
    const std::int32_t written =
        Base64Encode(der.data() + i, static_cast<std::int32_t>(count), line);
    text.append(line, static_cast<std::size_t>(written));
    text += '\n';
  }
  return text + std::string(kEnd) + std::string(label) + std::string(kDashes) + "\n";
}

// Any label counts, wanted or not.
bool LooksLikePem(std::string_view text) {
  std::size_t position = 0;
  std::string_view label;
  while (position < text.size()) {
    if (LabelOf(NextLine(text, position), kBegin, label)) return true;
  }
  return false;
}

Decoded PemDecode(std::string_view text, std::span<const std::string_view> labels,
                  std::span<std::uint8_t> der, std::size_t& size, std::string_view& label,
                  std::string& problem) {
  // Must be cleared first: DecodeBody uses an empty `problem` to tell whether it has already
  // failed.
  problem.clear();
  std::string found;
  std::size_t position = 0;
  while (position < text.size()) {
    std::string_view begun;
    // Lines that are not BEGIN lines are skipped, stray END lines included.
    if (!LabelOf(NextLine(text, position), kBegin, begun)) continue;
    for (std::string_view wanted : labels) {
      if (begun != wanted) continue;
      label = wanted;
      // The first wanted block decides. Blocks after it are never read, even when this one fails.
      return DecodeBody(text, position, wanted, der, size, problem);
    }
    // Collects the unwanted labels in order. With labels {"PRIVATE KEY", "EC PRIVATE KEY"} and one
    // CERTIFICATE block, the message is "it holds CERTIFICATE, not PRIVATE KEY or EC PRIVATE KEY".
    found += (found.empty() ? "" : ", ") + std::string(begun);
  }
  std::string expected;
  for (std::string_view wanted : labels) {
    expected += (expected.empty() ? "" : " or ") + std::string(wanted);
  }
  problem = found.empty() ? "it holds no PEM block (a -----BEGIN line)"
                          : "it holds " + found + ", not " + expected;
  return Decoded::foreign;
}

}  // namespace velmora::formats
