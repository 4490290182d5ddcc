/*
 * Checks a `--lines` input in which each line is a signature, a tab, then the message. Each line
 * is verified against one key and reported through ReportVerdict. VerifyEachLine keeps the highest
 * status seen, and VerifyLines returns it. A read failure stops the loop after any pending output
 * is flushed.
 */
#include <cstdint>
#include <string_view>

#include "lib/velmora.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/line_reader.h"
#include "tools/velmora/lines_mode.h"
#include "tools/velmora/output_buffer.h"
#include "tools/velmora/report.h"
#include "tools/velmora/utf8.h"

namespace velmora::cli {
namespace {

// A signature, a tab, then the message.
constexpr std::size_t kMessageStart = kSignatureLength + 1;

// The verdict on one line as NextLine read it.
Verdict CheckLine(const LineReader& reader, LineRead read, std::string_view line, const char* key) {
  Verdict verdict;
  verdict.line = reader.number;
  // Failure is the default, so each early return below reports that no verdict was reached.
  verdict.status = kFailure;
  if (read == LineRead::tooLong) {
    verdict.error =
        LineName(reader) + " holds a message longer than " + std::to_string(kLineLimit) + " bytes";
    return verdict;
  }
  // The line needs a signature of the right form, then a tab at exactly kSignatureLength.
  if (line.size() < kMessageStart || line[kSignatureLength] != '\t' ||
      !IsSignatureText(line.substr(0, kSignatureLength))) {
    verdict.error = LineName(reader) + " does not start with a signature and a tab";
    return verdict;
  }
  const std::string_view message = line.substr(kMessageStart);
  if (!IsUtf8(message)) {
    verdict.error = LineName(reader) + " is not UTF-8 text";
    return verdict;
  }
  // The signature's text ends in a NUL for the library; the tab's place is free.
  char signature[VELMORA_SIGNATURE_BUFFER];
  // The tab is already checked, so only the signature's characters are copied and terminated.
  line.copy(signature, kSignatureLength);
  signature[kSignatureLength] = '\0';
  const bool valid =
      ECDSA_Verify(key, message.data(), static_cast<std::uint32_t>(message.size()), signature) == 1;
  verdict.status = valid ? kSuccess : kInvalid;
  return verdict;
}

int VerifyEachLine(LineReader& reader, const std::string& input, const char* key,
                   const KeyId& keyId, VerdictStyle style, OutputBuffer& output) {
  int worst = kSuccess;
  std::string_view line;
  platform::SystemError error = 0;
  for (;;) {
    const LineRead read = NextLine(reader, line, error);
    if (read == LineRead::end) return worst;
    int status = kFailure;
    if (read == LineRead::failed) {
      // Verdicts already written are flushed before the read error, so they appear in order.
      if (!FlushOutput(output, status)) return status;
      return FailWithReason("cannot read " + reader.name, error);
    }
    Verdict verdict = CheckLine(reader, read, line, key);
    verdict.file = input;
    verdict.checker = keyId;
    if (!ReportVerdict(style, verdict, output, status)) return status;
    // A later line with a lower status never lowers the result.
    if (verdict.status > worst) worst = verdict.status;
  }
}

}  // namespace

int VerifyLines(const char* key, const KeyId& keyId, const std::string& input, VerdictStyle style) {
  int status = kFailure;
  LineReader reader;
  // The reader's limit leaves room for the signature and tab on top of kLineLimit message bytes.
  if (!OpenLines(input, kLineLimit + kMessageStart, reader, status)) return status;
  OutputBuffer output;
  status = VerifyEachLine(reader, input, key, keyId, style, output);
  CloseLines(reader);
  // Output still buffered is written last, and a write failure here can change the returned
  // status.
  FlushOutput(output, status);
  return status;
}

}  // namespace velmora::cli
