// rc4vectors: prints RC4 test vectors for 128-bit keys in the NESSIE layout.
// No arguments; everything goes to standard output with CR LF line ends.
// Exit status 1, with one line on standard error, when the stream buffer cannot
// be allocated or standard output cannot be written.
// Keys and keystreams here are public test data: nothing is wiped, and every
// routine runs in variable time.

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/console.h"
#include "platform/memory_block.h"
#include "platform/standard_output.h"
#include "platform/system_error.h"
#include "primitives/rc4.h"
#include "primitives/string_length.h"

namespace velmora {
namespace {

constexpr std::uint32_t kKeyLength = 16;
constexpr std::uint32_t kLineBufferLength = 512;
constexpr std::uint32_t kStreamBufferLength = 0x20000;
constexpr std::uint32_t kFoldLength = 64;
constexpr std::uint32_t kLabelWidth = 31;
constexpr std::uint32_t kHexBytesPerLine = 16;

// Holds the vector line first, then the keystream of sets 1 to 3.
std::uint8_t LineBuffer[kLineBufferLength];
std::uint8_t vectorKey[kKeyLength];
// Set 4's keystream; too large to keep static, so it is allocated for that set only.
std::uint8_t* StreamBuffer = nullptr;

// Builds the key of vector `v` (v below the set's vector count) into `key`.
using KeyRule = void (*)(std::uint32_t v, std::uint8_t* key);

struct Slice {
  std::uint32_t offset;
  const char* label;
};

struct VectorSet {
  char digit;
  std::uint32_t vectorCount;
  KeyRule makeKey;
  std::uint32_t streamLength;  // a multiple of 64, at least 128
  std::span<const Slice, 4> slices;
  const char* foldLabel;
};

// Key bit v set, counting from the most significant bit of byte 0.
void SingleBitKey(std::uint32_t v, std::uint8_t* key) {
  std::memset(key, 0, kKeyLength);
  key[v / 8] = static_cast<std::uint8_t>(0x80u >> (v % 8));
}

void RepeatedByteKey(std::uint32_t v, std::uint8_t* key) {
  std::memset(key, static_cast<int>(v), kKeyLength);
}

void CountingKey(std::uint32_t v, std::uint8_t* key) {
  for (std::uint32_t k = 0; k < kKeyLength; ++k) key[k] = static_cast<std::uint8_t>(v + k);
}

void SteppedKey(std::uint32_t v, std::uint8_t* key) {
  for (std::uint32_t k = 0; k < kKeyLength; ++k) key[k] = static_cast<std::uint8_t>(83 * k + 5 * v);
}

constexpr Slice kShortSlices[4] = {{0, "stream[0..63]="},
                                   {192, "stream[192..255]="},
                                   {256, "stream[256..319]="},
                                   {448, "stream[448..511]="}};

constexpr Slice kLongSlices[4] = {{0, "stream[0..63]="},
                                  {65472, "stream[65472..65535]="},
                                  {65536, "stream[65536..65599]="},
                                  {131008, "stream[131008..131071]="}};

// Sets 1 to 3 fit their keystream into LineBuffer; set 4 needs StreamBuffer.
constexpr VectorSet kShortSets[3] = {
    {'1', 128, SingleBitKey, kLineBufferLength, kShortSlices, "stream[0..511]xored="},
    {'2', 256, RepeatedByteKey, kLineBufferLength, kShortSlices, "stream[0..511]xored="},
    {'3', 256, CountingKey, kLineBufferLength, kShortSlices, "stream[0..511]xored="},
};

constexpr VectorSet kLongSet = {
    '4', 4, SteppedKey, kStreamBufferLength, kLongSlices, "stream[0..131071]xored="};

// The first failed write to standard output; after it nothing more is written.
platform::SystemError outputError = 0;

void Print(const char* bytes, std::uint32_t count) {
  if (outputError == 0) outputError = platform::WriteStandardOutput(bytes, count);
}

// Writes a NUL-terminated text without its NUL.
void PrintText(const char* text) {
  Print(text, StringLength(text));
}

void PrintNewline() {
  Print("\r\n", 2);
}

// Writes `count` bytes as upper-case hex, 16 bytes (one write plus CR LF) per line.
// A count of 0 writes nothing.
void PrintHex(const std::uint8_t* bytes, std::uint32_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  while (count > 0) {
    const std::uint32_t lineBytes = count < kHexBytesPerLine ? count : kHexBytesPerLine;
    char line[2 * kHexBytesPerLine];
    for (std::uint32_t n = 0; n < lineBytes; ++n) {
      line[2 * n] = kDigits[bytes[n] >> 4];
      line[2 * n + 1] = kDigits[bytes[n] & 0x0F];
    }
    Print(line, 2 * lineBytes);
    PrintNewline();
    bytes += lineBytes;
    count -= lineBytes;
  }
}

// Writes `label` right-aligned in the label column, so the hex after it starts in
// column 32. Labels are at most 31 characters.
void PrintLabel(const char* label) {
  static constexpr char kSpaces[kLabelWidth + 1] = "                               ";
  PrintText(kSpaces + StringLength(label));
  PrintText(label);
}

// Prints 64 bytes as four lines of 16, the first under `label`.
void PrintBlock(const char* label, const std::uint8_t* bytes) {
  for (std::uint32_t line = 0; line < kFoldLength / kHexBytesPerLine; ++line) {
    PrintLabel(line == 0 ? label : "");
    PrintHex(bytes + line * kHexBytesPerLine, kHexBytesPerLine);
  }
}

// XORs 64-byte blocks 1 .. length/64 - 1 into block 0; the other blocks keep their
// bytes. length is a multiple of 64 and at least 128. Loads go through memcpy, so
// the buffer needs no particular alignment or type.
void XorFold(std::uint8_t* buffer, std::uint32_t length) {
  constexpr std::uint32_t kWords = kFoldLength / 4;
  std::uint32_t fold[kWords];
  std::memcpy(fold, buffer, kFoldLength);
  for (std::uint32_t block = kFoldLength; block < length; block += kFoldLength) {
    for (std::uint32_t w = 0; w < kWords; ++w) {
      std::uint32_t word;
      std::memcpy(&word, buffer + block + 4 * w, 4);
      fold[w] ^= word;
    }
  }
  std::memcpy(buffer, fold, kFoldLength);
}

void PrintSetHeader(char digit) {
  char header[] = "Test vectors -- set ?\r\n=====================\r\n\r\n";
  *std::strchr(header, '?') = digit;
  PrintText(header);
}

// Prints every vector of `set`, with its keystream in `stream` (set.streamLength
// bytes, which may be LineBuffer itself: the vector line is printed before the
// keystream overwrites it).
void PrintVectors(const VectorSet& set, std::uint8_t* stream) {
  for (std::uint32_t v = 0; v < set.vectorCount; ++v) {
    char* line = reinterpret_cast<char*>(LineBuffer);
    platform::FormatText(line, kLineBufferLength, "Set %c, vector#%3u:\r\n", set.digit,
                         static_cast<unsigned>(v));
    PrintText(line);

    std::memset(stream, 0, set.streamLength);
    set.makeKey(v, vectorKey);
    PrintLabel("key=");
    PrintHex(vectorKey, kKeyLength);

    Rc4SetKey(vectorKey, kKeyLength);
    Rc4Crypt(stream, set.streamLength);
    for (const Slice& slice : set.slices) PrintBlock(slice.label, stream + slice.offset);

    XorFold(stream, set.streamLength);
    PrintBlock(set.foldLabel, stream);
    PrintNewline();
  }
}

constexpr char kBanner[] =
    "********************************************************************************\r\n"
    "*Project NESSIE - New European Schemes for Signature, Integrity, and Encryption*\r\n"
    "********************************************************************************\r\n"
    "\r\n"
    "Primitive Name: Rc4 (arcfour)\r\n"
    "=============================\r\n"
    "Key size: 128 bits\r\n"
    "No initial value (IV) mode\r\n"
    "\r\n";

// 14836 lines of up to 80 characters: a console window keeps all of them.
constexpr unsigned kConsoleColumns = 81;
constexpr unsigned kConsoleRows = 15360;

// A text that did not reach its reader is a failure, whatever else went well.
int ReportOutputError() {
  char report[128];
  platform::FormatText(report, sizeof report, "rc4vectors: cannot write to standard output: %s",
                       platform::SystemErrorText(outputError));
  platform::WriteStandardError(report);
  return 1;
}

int Run() {
  platform::ReserveConsoleRows(kConsoleColumns, kConsoleRows);
  PrintText(kBanner);
  for (const VectorSet& set : kShortSets) {
    PrintSetHeader(set.digit);
    PrintVectors(set, LineBuffer);
  }

  PrintSetHeader(kLongSet.digit);
  StreamBuffer = static_cast<std::uint8_t*>(platform::AllocateBlock(kStreamBufferLength));
  if (StreamBuffer == nullptr) {
    platform::WriteStandardError("rc4vectors: cannot allocate the 131072-byte stream buffer");
    return 1;
  }
  PrintVectors(kLongSet, StreamBuffer);
  PrintText("\r\n\r\nEnd of test vectors\r\n");
  platform::ReleaseBlock(StreamBuffer);
  StreamBuffer = nullptr;
  return outputError == 0 ? 0 : ReportOutputError();
}

}  // namespace
}  // namespace velmora

int main() {
  velmora::platform::ReportBrokenPipes();
  return velmora::Run();
}
