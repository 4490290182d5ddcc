/*
 * Routes the program's messages. Fail writes one line to standard error or, while a FailureCapture
 * exists, stores the message there, and every failure helper ends in Fail and returns kFailure.
 * Print and PrintAll write results and turn a failed write into a failure status.
 */
#include "tools/velmora/report.h"

#include "platform/standard_output.h"

namespace velmora::cli {
namespace {

// Set by each FailureCapture constructor and cleared by every destructor, so an inner capture
// ending also ends an outer one.
FailureCapture* capture = nullptr;

}  // namespace

FailureCapture::FailureCapture() {
  capture = this;
}

FailureCapture::~FailureCapture() {
  capture = nullptr;
}

int Fail(const std::string& message) {
  if (capture != nullptr) {
    capture->message_ = message;
  } else {
    platform::WriteStandardError(("velmora: " + message).c_str());
  }
  return kFailure;
}

int FailWithReason(const std::string& message, platform::SystemError error) {
  return Fail(message + ": " + platform::SystemErrorText(error));
}

int FailToOpen(const std::string& name, platform::FileOpen opened, platform::SystemError error,
               const std::string& tooLarge) {
  // opened and failed both fall through to the system's reason for `error`.
  switch (opened) {
    case platform::FileOpen::opened:
    case platform::FileOpen::failed:
      break;
    case platform::FileOpen::notRegularFile:
      return Fail(name + " is not a regular file");
    case platform::FileOpen::tooLarge:
      return Fail(tooLarge);
  }
  return FailWithReason("cannot read " + name, error);
}

int UsageError(const std::string& message, std::string_view command) {
  return Fail(message + " (see \"velmora " + std::string(command) + "--help\")");
}

bool Print(std::string_view text, int& status) {
  const platform::SystemError error = platform::WriteStandardOutput(text.data(), text.size());
  if (error == 0) return true;
  status = FailWithReason("cannot write to standard output", error);
  return false;
}

int PrintAll(std::string_view text) {
  int status = kSuccess;
  Print(text, status);
  return status;
}

}  // namespace velmora::cli
