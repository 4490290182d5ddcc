#pragma once

namespace velmora::platform {

// What came of opening an input file. Only regular files are read: a FIFO, a
// device or a folder is refused before a byte is read, so none can block the
// program or feed it endless input.
enum class FileOpen {
  opened,
  failed,          // the system refused; its reason is in the SystemError beside
  notRegularFile,  // a FIFO, a device, a folder, a socket
  tooLarge,        // larger than the caller's limit; nothing was read
};

}  // namespace velmora::platform
