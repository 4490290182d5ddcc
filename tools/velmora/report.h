#pragma once

// How the program answers: its exit statuses, one line on standard error for
// a failure, and results on standard output.

#include <string>
#include <string_view>

#include "platform/file_open.h"
#include "platform/system_error.h"

namespace velmora::cli {

constexpr int kSuccess = 0;
constexpr int kInvalid = 1;
constexpr int kFailure = 2;

// Writes "velmora: MESSAGE" to standard error; returns kFailure.
int Fail(const std::string& message);

// While one is alive, Fail keeps its message here (without "velmora: " and the
// line end) instead of writing it: for verdicts whose reasons go into JSON or
// nowhere. One at a time.
class FailureCapture {
 public:
  FailureCapture();
  ~FailureCapture();
  FailureCapture(const FailureCapture&) = delete;
  FailureCapture& operator=(const FailureCapture&) = delete;
  const std::string& Message() const { return message_; }

 private:
  friend int Fail(const std::string& message);
  std::string message_;
};

// Fail, with the system's reason for `error` after the message.
int FailWithReason(const std::string& message, platform::SystemError error);

// Fail for a file `name` that did not open as `opened` says: the system's
// reason, not a regular file, or `tooLarge`.
int FailToOpen(const std::string& name, platform::FileOpen opened, platform::SystemError error,
               const std::string& tooLarge);

// Fail, pointing at "velmora COMMAND--help"; `command` is empty or ends in a space.
int UsageError(const std::string& message, std::string_view command);

// Writes all of `text` to standard output; false, after saying why, when the
// write failed (a full disk, a closed pipe), and then `status` is kFailure.
bool Print(std::string_view text, int& status);

// Print as a command's whole result: its exit status.
int PrintAll(std::string_view text);

}  // namespace velmora::cli
