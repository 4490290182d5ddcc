#pragma once

// The calls into the operating system that the system-neutral code of platform/
// makes; posix/ and win32/ implement them. Only platform/ includes this header.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/file_open.h"
#include "platform/mapped_file.h"
#include "platform/pending_file.h"
#include "platform/system_error.h"

namespace velmora::platform {

// The readers of SystemEntropySources(), each as EntropySources describes it.
namespace os {
void ReadMemoryStatus(std::span<std::uint8_t, 32> record);
void ReadCursorPosition(std::span<std::uint8_t, 8> position);
std::uint32_t CurrentProcessId();
std::uint32_t CurrentThreadId();
void ReadLocalTime(std::span<std::uint8_t, 16> time);
void ReadVolumeSerial(std::span<std::uint8_t, 4> serial);
std::uint32_t TickCount();
std::uint64_t TimeStampCounter();
bool ReadSystemRandom(std::span<std::uint8_t> bytes);
}  // namespace os

// Failures the neutral code itself finds, in the system's numbering.
SystemError OutOfMemoryError();
SystemError NameTooLongError();

// A number that differs between processes and from moment to moment, to seed
// the letters of temporary names.
std::uint64_t TemporaryNameSeed();

// Where the last part of the path `name` starts: after its last separator.
std::size_t LeafOffset(const char* name);

// The temporary names of the pending files of one final name (PendingFile):
// the prefix ".vm", 8 hex digits of a hash of the name's last part and "."
// (12 characters), then the process id, "." and four letters, then ".tmp".
inline constexpr std::size_t kTemporaryPrefixSize = 13;
inline constexpr std::size_t kTemporaryNameSize = 32;
void MakeTemporaryPrefix(const char* finalName, char (&prefix)[kTemporaryPrefixSize]);
void MakeTemporaryName(const char (&prefix)[kTemporaryPrefixSize], std::uint32_t processId,
                       std::uint64_t seed, char (&name)[kTemporaryNameSize]);

// The process id in a temporary name that starts with a prefix; 0 when it
// holds none.
std::uint32_t TemporaryProcessId(const char* name);

// True when standard input is a file on disk with more than `limit` bytes left
// to read; false for anything else, or when that cannot be told.
bool StandardInputLongerThan(std::uint64_t limit);

enum class InputRead { bytes, end, failed };

// Reads at most `room` (at least 1) bytes of standard input into `to`: `bytes`
// with their count in `got`, `end` at the end of the input, or `failed` with
// the system's reason in `error`. Waits until there is something to say.
InputRead ReadSomeStandardInput(char* to, std::size_t room, std::size_t& got, SystemError& error);

struct InputStream;

// Opens the regular file `name` for OpenInputStream, into `stream`.
FileOpen OpenInputFile(const char* name, InputStream& stream, SystemError& error);

// ReadSomeStandardInput for the file an InputStream holds.
InputRead ReadSomeInputFile(InputStream& stream, char* to, std::size_t room, std::size_t& got,
                            SystemError& error);

// The unnamed temporary file MapStandardInput spools standard input to:
// CreateSpoolFile makes it, open for reading and writing, in `file`;
// AppendToSpoolFile writes all `size` bytes at its end; MapSpoolFile maps its
// `size` bytes read-only into `file` (nothing for 0). Each false puts the
// system's reason in `error`; UnmapFile releases whatever `file` holds.
bool CreateSpoolFile(MappedFile& file, SystemError& error);
bool AppendToSpoolFile(MappedFile& file, const char* bytes, std::size_t size, SystemError& error);
bool MapSpoolFile(MappedFile& file, std::uint64_t size, SystemError& error);

enum class StandardStream { output, error };

// Writes some of the `size` (at least 1) bytes to `stream`, storing how many in
// `written` (at least 1 on success); returns the system's reason when it could
// write none.
SystemError WriteSomeToStandardStream(StandardStream stream, const char* bytes, std::size_t size,
                                      std::size_t& written);

// What ends a line of text on this system.
extern const char kLineEnd[];

}  // namespace velmora::platform
