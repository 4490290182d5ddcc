/*
 * Turns one verify verdict into output in the chosen style, as a word, a "FILE: word" line or a
 * JSON object, and then sends any reason to standard error. ReportVerdict is the entry point, and
 * the helpers above it format the pieces. Output goes through Emit into the caller's OutputBuffer,
 * and any write failure is passed back through `status`.
 */
#include "tools/velmora/verdicts.h"

#include "tools/velmora/json_text.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

std::string_view Word(int status) {
  // Any status other than kSuccess or kInvalid reads "error".
  return status == kSuccess ? "valid" : status == kInvalid ? "invalid" : "error";
}

void AppendKeyId(std::string& out, const KeyId& id) {
  // A key whose id is not known is written as JSON null rather than as an empty string.
  if (id.Known()) {
    out += '"';
    out += id.View();
    out += '"';
  } else {
    out += "null";
  }
}

// {"file":..,"line":..,"valid":..,"status":..,"signer":..,"checker":..,"error":..}
std::string JsonVerdict(const Verdict& verdict) {
  std::string out = "{\"file\":";
  AppendJsonString(out, verdict.file);
  out += ",\"line\":";
  // A line number of 0 means the verdict is not about a numbered line, so it is written as null.
  out += verdict.line == 0 ? "null" : std::to_string(verdict.line);
  out += ",\"valid\":";
  // "valid" is true only for kSuccess, and "status" keeps the exact code.
  out += verdict.status == kSuccess ? "true" : "false";
  out += ",\"status\":";
  out += std::to_string(verdict.status);
  out += ",\"signer\":";
  AppendKeyId(out, verdict.signer);
  out += ",\"checker\":";
  AppendKeyId(out, verdict.checker);
  out += ",\"error\":";
  if (verdict.error.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, verdict.error);
  }
  out += "}\n";
  return out;
}

}  // namespace

bool ReportVerdict(VerdictStyle style, const Verdict& verdict, OutputBuffer& output, int& status) {
  switch (style) {
    case VerdictStyle::quiet:
      // Quiet returns here, so no reason is printed either. The exit status alone answers.
      return true;
    case VerdictStyle::json:
      // The error is already inside the JSON object, so it is never repeated on standard error.
      return Emit(output, JsonVerdict(verdict), status);
    case VerdictStyle::single:
      // One FILE that could not be checked has its reason alone.
      if (verdict.status == kFailure) break;
      if (!Emit(output, std::string(Word(verdict.status)) + "\n", status)) return false;
      break;
    case VerdictStyle::named:
      if (!Emit(output, std::string(verdict.file) + ": " + std::string(Word(verdict.status)) + "\n",
                status)) {
        return false;
      }
      break;
    case VerdictStyle::lines:
      if (!Emit(output, std::string(Word(verdict.status)) + "\n", status)) return false;
      break;
  }
  // Only the text styles reach this point.
  if (verdict.error.empty()) return true;
  // The verdict first, then why.
  if (!FlushOutput(output, status)) return false;
  Fail(verdict.error);
  return true;
}

}  // namespace velmora::cli
