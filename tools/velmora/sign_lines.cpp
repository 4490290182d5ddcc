/*
 * Signs the lines of `input` one by one. SignLines opens a LineReader and an OutputBuffer.
 * SignEachLine signs each line that fits kLineLimit and is UTF-8, writing the signature and then a
 * line end (raw), or a tab, the line and a line end. A refused line sets the failure status, but
 * later lines are still signed. A read failure or an unusable key flushes what is buffered and
 * stops.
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

// Why `line` (as NextLine read it) is not signed; empty when it is fine.
std::string RefusalOf(const LineReader& reader, LineRead read, std::string_view line) {
  if (read == LineRead::tooLong) {
    return LineName(reader) + " is longer than " + std::to_string(kLineLimit) +
           " bytes; not signed";
  }
  if (!IsUtf8(line)) return LineName(reader) + " is not UTF-8 text; not signed";
  return {};
}

int SignEachLine(LineReader& reader, const char* key, const std::string& keyName, bool raw,
                 OutputBuffer& output) {
  int status = kSuccess;
  std::string_view line;
  platform::SystemError error = 0;
  for (;;) {
    const LineRead read = NextLine(reader, line, error);
    if (read == LineRead::end) return status;
    if (read == LineRead::failed) {
      if (!FlushOutput(output, status)) return status;
      return FailWithReason("cannot read " + reader.name, error);
    }
    if (const std::string refused = RefusalOf(reader, read, line); !refused.empty()) {
      // Bare signatures keep their places: the Nth printed belongs to the Nth line read.
      if ((raw && !Emit(output, "\n", status)) || !FlushOutput(output, status)) return status;
      status = Fail(refused);
      continue;
    }
    char signature[VELMORA_SIGNATURE_BUFFER];
    // A failure here lies in the key rather than the line, so the loop stops instead of moving on
    // to the next line.
    if (ECDSA_Sign(key, line.data(), static_cast<std::uint32_t>(line.size()), signature) != 1) {
      if (!FlushOutput(output, status)) return status;
      return Fail(keyName + " does not hold a valid private key");
    }
    const bool written = Emit(output, {signature, kSignatureLength}, status) &&
                         (raw ? Emit(output, "\n", status)
                              : Emit(output, "\t", status) && Emit(output, line, status) &&
                                    Emit(output, "\n", status));
    if (!written) return status;
  }
}

}  // namespace

int SignLines(const char* key, const std::string& keyName, const std::string& input, bool raw) {
  // Starts at kFailure so a failed OpenLines returns failure even if it leaves status unset.
  int status = kFailure;
  LineReader reader;
  if (!OpenLines(input, kLineLimit, reader, status)) return status;
  OutputBuffer output;
  status = SignEachLine(reader, key, keyName, raw, output);
  CloseLines(reader);
  // The flush takes status so that a failed write can still change the exit status after the lines
  // are done.
  FlushOutput(output, status);
  return status;
}

}  // namespace velmora::cli
