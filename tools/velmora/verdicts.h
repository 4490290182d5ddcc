#pragma once

// How verify answers, one verdict per FILE or per line: as text, as JSON, or
// not at all (-q).

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/velmora/key_id.h"
#include "tools/velmora/output_buffer.h"

namespace velmora::cli {

enum class VerdictStyle {
  single,  // one FILE: "valid" or "invalid"
  named,   // several FILEs: "FILE: valid", "FILE: invalid" or "FILE: error"
  lines,   // --lines: "valid", "invalid" or "error", a line for each line read
  json,    // one JSON object per verdict
  quiet,   // nothing: the exit status answers
};

struct Verdict {
  std::string_view file;   // the FILE, or the input of --lines, as given
  std::uint64_t line = 0;  // --lines: the line's number from 1
  int status = 0;          // kSuccess (valid), kInvalid or kFailure (no verdict reached)
  KeyId signer;            // the key the signature names; unknown for a bare one
  KeyId checker;           // the key it was checked against
  std::string error;       // why, beside the verdict: empty for a plain one
};

// Writes `verdict` in `style`; its reason, in the text styles, goes on standard
// error after it. False, after a message in `status`, when output failed.
bool ReportVerdict(VerdictStyle style, const Verdict& verdict, OutputBuffer& output, int& status);

}  // namespace velmora::cli
