#pragma once

// The message a command signs or checks: a mapped file, or all of standard
// input ("-"), spooled to a temporary file and mapped the same way.

#include <cstdint>
#include <string>

#include "platform/mapped_file.h"
#include "platform/standard_input.h"

namespace velmora::cli {

// The library takes a message length as 32 bits.
constexpr std::uint64_t kMessageLimit = 0xffffffffu;

struct Message {
  platform::MappedFile file;
  const char* bytes = nullptr;
  std::uint32_t size = 0;
};

// Opens the message `name`; false, after a message in `status`, when it cannot
// be read, is not a regular file or is larger than kMessageLimit.
bool OpenMessage(const std::string& name, Message& message, int& status);

// Whether a mapped message was cut short while open: it then read as zeros
// from the cut on, and no result may come of it.
bool MessageChanged(const Message& message);

void CloseMessage(Message& message);

// The failure for a message that changed while being read.
int ChangedError(const std::string& name);

}  // namespace velmora::cli
