/*
 * Opens the message a command signs or checks, either by mapping the named file or by having the
 * platform spool standard input to a temporary file and map it, capped at kMessageLimit so the
 * size fits the library's 32-bit length. The message's bytes and size then point into the mapping
 * until CloseMessage unmaps it and resets the struct.
 */
#include "tools/velmora/message_file.h"

#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

std::string DescribeTooLarge(const std::string& what) {
  return what + " is larger than " + std::to_string(kMessageLimit) +
         " bytes (4 GiB - 1), the most velmora signs or checks";
}

}  // namespace

bool OpenMessage(const std::string& name, Message& message, int& status) {
  platform::SystemError error = 0;
  if (name == "-") {
    bool spoolFailed = false;
    switch (platform::MapStandardInput(kMessageLimit, message.file, spoolFailed, error)) {
      case platform::FileOpen::opened:
        message.bytes = message.file.text;
        // The cast is exact: larger input comes back as tooLarge.
        message.size = static_cast<std::uint32_t>(message.file.size);
        return true;
      case platform::FileOpen::tooLarge:
        status = Fail(DescribeTooLarge("standard input"));
        return false;
      case platform::FileOpen::failed:
      case platform::FileOpen::notRegularFile:
        break;
    }
    // spoolFailed separates a failure to keep the temporary file from a failure to read standard
    // input; notRegularFile is reported the same way.
    status = FailWithReason(spoolFailed ? "cannot keep standard input in a temporary file"
                                        : "cannot read standard input",
                            error);
    return false;
  }
  const platform::FileOpen opened =
      platform::MapFile(name.c_str(), kMessageLimit, message.file, error);
  if (opened != platform::FileOpen::opened) {
    status = FailToOpen(name, opened, error, DescribeTooLarge(name));
    return false;
  }
  message.bytes = message.file.text;
  message.size = static_cast<std::uint32_t>(message.file.size);
  return true;
}

bool MessageChanged(const Message& message) {
  return platform::MappedFileChanged(message.file);
}

void CloseMessage(Message& message) {
  platform::UnmapFile(message.file);
  // Reset so that bytes no longer points into the unmapped file.
  message = Message{};
}

int ChangedError(const std::string& name) {
  return Fail("cannot read " + name + ": it changed while being read");
}

}  // namespace velmora::cli
