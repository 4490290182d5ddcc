/*
 * Checks whether a name may receive output and writes files through a pending file, which is
 * published under the name only once all its bytes are written; a stream gets the bytes directly.
 * WriteNewFile looks at the name again itself rather than relying on OutputAllowed, and publishing
 * can still report a name taken in between.
 */
#include "tools/velmora/new_file.h"

#include "platform/output_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {

namespace {

int NotAFileError(const std::string& name) {
  return Fail(name + " is not a regular file, a device or a FIFO; it is neither written nor " +
              "replaced");
}

}  // namespace

int ExistsError(const std::string& name) {
  return Fail(name + " exists; use --force to replace it");
}

bool OutputAllowed(const std::string& name, bool force, std::span<const InputFile> inputs,
                   int& status) {
  switch (platform::KindOfOutput(name.c_str())) {
    case platform::OutputKind::absent:
    // A stream is accepted without force, since it is written to, not replaced.
    case platform::OutputKind::stream:
      return true;
    case platform::OutputKind::other:
      status = NotAFileError(name);
      return false;
    case platform::OutputKind::replaceable:
      break;
  }
  // Only a regular file reaches here; even with force it is refused when it is one of the inputs,
  // such as the signing key. "-" is skipped because standard input has no name to compare.
  for (const InputFile& input : inputs) {
    if (*input.name != "-" && platform::NamesOneFile(name.c_str(), input.name->c_str())) {
      status = Fail(name + " is " + input.role + "; it is not replaced");
      return false;
    }
  }
  if (force) return true;
  status = ExistsError(name);
  return false;
}

int WriteNewFile(const std::string& name, unsigned mode, const char* bytes, std::size_t size,
                 bool force) {
  platform::SystemError error = 0;
  switch (platform::KindOfOutput(name.c_str())) {
    case platform::OutputKind::absent:
    case platform::OutputKind::replaceable:
      break;
    case platform::OutputKind::stream:
      // A stream receives the bytes as they are: there is no pending file and no mode.
      error = platform::WriteToStream(name.c_str(), bytes, size);
      return error == 0 ? kSuccess : FailWithReason("cannot write " + name, error);
    case platform::OutputKind::other:
      return NotAFileError(name);
  }
  // PendingOutput's destructor discards the pending file on any return that did not publish it.
  PendingOutput pending;
  if (!platform::CreatePendingFile(name.c_str(), mode, pending.file, error) ||
      !platform::CompletePendingFile(pending.file, bytes, size, error)) {
    return FailWithReason("cannot write " + name, error);
  }
  // Without force, a file that appeared at the name after the check gives `exists` rather than
  // being replaced.
  switch (platform::PublishPendingFile(pending.file, name.c_str(), force, error)) {
    case platform::FilePublish::published:
      return kSuccess;
    case platform::FilePublish::exists:
      return ExistsError(name);
    case platform::FilePublish::failed:
      break;
  }
  return FailWithReason("cannot write " + name, error);
}

}  // namespace velmora::cli
