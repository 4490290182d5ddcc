// Checks Sha1Digest against a NIST byte-oriented SHA-1 vector file in the current
// directory: prints each computed digest, then one verdict line.
//
// Built twice; the build settings pick the file, the number of vectors read and
// whether a data line holding the single byte 00 means the empty message.
//
// Exit status: 0 all vectors matched, 1 a digest differed, 2 the file could not be
// read, is malformed or changed while being read, or standard output could not
// be written (one line on standard error says what).

#include <cstdint>
#include <cstdio>

#include "platform/mapped_file.h"
#include "platform/standard_output.h"
#include "platform/system_error.h"
#include "tools/sha1check/vector_check.h"

namespace velmora {
namespace {

constexpr int kExitAllValid = 0;
constexpr int kExitMismatch = 1;
constexpr int kExitUnusable = 2;

// The file is opened by the tail of the failure text, so the two always agree.
constexpr char openFailureMessage[] = "Cannot read " SHA1CHECK_FILE_NAME;
constexpr const char* fileName = openFailureMessage + sizeof "Cannot read " - 1;
constexpr char invalidMessage[] = "Invalid hash found !!";
constexpr char validMessage[] = "All hashes are valid.";
constexpr char notRegularMessage[] = SHA1CHECK_FILE_NAME " is not a regular file";
constexpr char changedMessage[] =
    SHA1CHECK_PROGRAM_NAME ": cannot read " SHA1CHECK_FILE_NAME ": it changed while being read";

int Check() {
  platform::MappedFile file;
  platform::SystemError error = 0;
  const platform::FileOpen opened = platform::MapFile(fileName, UINT64_MAX, file, error);
  if (opened != platform::FileOpen::opened) {
    PrintLine(openFailureMessage);
    // A FIFO or a device is refused without reading it, so it cannot block the check.
    if (opened == platform::FileOpen::notRegularFile) {
      platform::WriteStandardError(notRegularMessage);
    }
    return kExitUnusable;
  }
  const VectorOutcome outcome = CheckVectorText(file.text, file.size);
  // A file cut short while mapped reads as zeros from the cut on: no verdict on it.
  const bool changed = platform::MappedFileChanged(file);
  platform::UnmapFile(file);
  if (changed) {
    platform::WriteStandardError(changedMessage);
    return kExitUnusable;
  }
  switch (outcome) {
    case VectorOutcome::malformed:
      ReportMalformed();
      return kExitUnusable;
    case VectorOutcome::mismatch:
      PrintLine(invalidMessage);
      return kExitMismatch;
    case VectorOutcome::allMatched:
      break;
  }
  PrintLine(validMessage);
  return kExitAllValid;
}

// A result the user never saw is no result: a failed write overrides it.
int Run() {
  const int status = Check();
  const platform::SystemError error = OutputError();
  if (error == 0) return status;
  static char report[160];
  std::snprintf(report, sizeof report, "%s: cannot write to standard output: %s",
                SHA1CHECK_PROGRAM_NAME, platform::SystemErrorText(error));
  platform::WriteStandardError(report);
  return kExitUnusable;
}

}  // namespace
}  // namespace velmora

int main() {
  velmora::platform::ReportBrokenPipes();
  return velmora::Run();
}
