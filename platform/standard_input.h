#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/file_open.h"
#include "platform/mapped_file.h"
#include "platform/system_error.h"

namespace velmora::platform {

// All of standard input, in one block that ReleaseStandardInput gives back.
// `bytes` is null while nothing was read.
struct InputBlock {
  char* bytes = nullptr;
  std::size_t size = 0;
};

// Reads standard input to its end in chunks, stopping with `tooLarge` as soon as
// it holds more than `sizeLimit` bytes (at once when standard input is a regular
// file that large). A closed or unreadable standard input is `failed`, with the
// system's reason in `error`; so is running out of memory. Anything but
// `opened` leaves `block` empty.
FileOpen ReadStandardInput(std::uint64_t sizeLimit, InputBlock& block, SystemError& error);

void ReleaseStandardInput(InputBlock& block);

// All of standard input as a read-only view (MappedFile), for any size up to
// `sizeLimit` bytes in constant memory: read to its end in chunks and spooled
// to an unnamed file among the temporary files ($TMPDIR or /tmp; %TEMP% on
// Windows), which disappears when the view is unmapped. `tooLarge` as soon as
// more than `sizeLimit` bytes came (at once when standard input is a regular
// file that large). `failed` puts the system's reason in `error`, and sets
// `spoolFailed` when the temporary file could not be made or written (a full
// disk) rather than standard input read.
FileOpen MapStandardInput(std::uint64_t sizeLimit, MappedFile& file, bool& spoolFailed,
                          SystemError& error);

// The block's next capacity after `capacity` bytes, in `grown`: 64 KiB, then
// double, never past `most`. False when that is more than `largest`, the most
// one block can hold (SIZE_MAX; a test passes smaller), so that a 32-bit build
// fails for want of memory rather than wrapping the size to 0.
bool GrowInputCapacity(std::uint64_t capacity, std::uint64_t most, std::uint64_t largest,
                       std::uint64_t& grown);

}  // namespace velmora::platform
