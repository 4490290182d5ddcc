#include "tools/sha1check/vector_check.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/standard_output.h"
#include "primitives/sha1.h"
#include "primitives/string_length.h"

#if !defined(SHA1CHECK_FILE_NAME) || !defined(SHA1CHECK_VECTOR_COUNT) || \
    !defined(SHA1CHECK_ZERO_BYTE_IS_EMPTY)
#error \
    "sha1check needs SHA1CHECK_FILE_NAME, SHA1CHECK_VECTOR_COUNT and SHA1CHECK_ZERO_BYTE_IS_EMPTY"
#endif

namespace velmora {
namespace {

constexpr std::uint32_t kVectorCount = SHA1CHECK_VECTOR_COUNT;
constexpr bool kZeroByteIsEmpty = SHA1CHECK_ZERO_BYTE_IS_EMPTY != 0;

constexpr char fileName[] = SHA1CHECK_FILE_NAME;

// Each message is decoded here; its expected digest then lands over its first 20 bytes.
std::uint8_t messageBuffer[81920];
std::uint8_t computedDigest[20];
std::uint32_t decodedCount;
std::uint32_t mismatchCount;
std::uint32_t vectorsBeforeFault;  // vectors completed when the text proved malformed

// Scanning state of ReadDataLine: the end of the mapped text, the 1-based number
// of the line it stands at, and why it gave up when it returned null.
enum class LineFault { kNone, kTextEnds, kNotHexDigit, kEmptyField, kOddField, kFieldTooLong };
const char* textEnd;
std::size_t lineNumber;
LineFault lineFault;

// 0..15 for 0-9, a-f and A-F; 16 for any other character.
constexpr unsigned HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 16;
}

const char* Fail(LineFault fault) {
  lineFault = fault;
  return nullptr;
}

// Finds the next data line ("Msg " with its hex field from the 7th character, or
// "MD =" with it from the 6th) at or after `position`, a line start; every other
// line is skipped. Decodes the field into `destination`, stores the byte count in
// `countOut` and returns the start of the next line. Returns null on malformed
// text, with lineFault and lineNumber saying why and where. A line ends at CR LF,
// a bare LF or the end of the text; nothing at or past textEnd is read and nothing
// past `destination` is written.
const char* ReadDataLine(const char* position, std::span<std::uint8_t> destination,
                         std::uint32_t& countOut) {
  countOut = 0;
  for (;;) {
    if (position == textEnd) return Fail(LineFault::kTextEnds);
    const auto rest = static_cast<std::size_t>(textEnd - position);
    const auto* newline = static_cast<const char*>(std::memchr(position, '\n', rest));
    const char* next = newline != nullptr ? newline + 1 : textEnd;
    const char* lineEnd = newline != nullptr ? newline : textEnd;
    if (newline != nullptr && newline != position && newline[-1] == '\r') --lineEnd;
    const auto lineLength = static_cast<std::size_t>(lineEnd - position);

    std::size_t fieldStart;
    if (lineLength >= 4 && std::memcmp(position, "Msg ", 4) == 0) {
      fieldStart = 6;
    } else if (lineLength >= 4 && std::memcmp(position, "MD =", 4) == 0) {
      fieldStart = 5;
    } else {
      if (newline != nullptr) ++lineNumber;
      position = next;
      continue;
    }

    const char* field = position + fieldStart;
    const std::size_t digits = lineLength > fieldStart ? lineLength - fieldStart : 0;
    for (std::size_t i = 0; i < digits; ++i) {
      if (HexDigitValue(field[i]) > 15) return Fail(LineFault::kNotHexDigit);
    }
    if (digits == 0) return Fail(LineFault::kEmptyField);
    if (digits % 2 != 0) return Fail(LineFault::kOddField);
    if (digits / 2 > destination.size()) return Fail(LineFault::kFieldTooLong);

    std::uint32_t count = 0;
    for (std::size_t i = 0; i < digits; i += 2, ++count) {
      destination[count] =
          static_cast<std::uint8_t>(HexDigitValue(field[i]) << 4 | HexDigitValue(field[i + 1]));
    }
    if (kZeroByteIsEmpty && count == 1 && destination[0] == 0) count = 0;
    countOut = count;
    if (newline != nullptr) ++lineNumber;
    return next;
  }
}

// Writes two upper-case hex digits per byte, high nibble first, then a NUL;
// `output` holds 2 * count + 1 characters.
void HexEncode(char* output, const std::uint8_t* input, std::uint32_t count) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::uint32_t i = 0; i < count; ++i) {
    output[2 * i] = kDigits[input[i] >> 4];
    output[2 * i + 1] = kDigits[input[i] & 15];
  }
  output[2 * count] = '\0';
}

// The first failed write to standard output; after it nothing more is written.
platform::SystemError outputError;

void Print(const char* bytes, std::size_t size) {
  if (outputError == 0) outputError = platform::WriteStandardOutput(bytes, size);
}

// The 40 hex digits and CR LF, in one write.
void PrintDigestLine(const std::uint8_t* digest) {
  char line[44];
  HexEncode(line, digest, 20);
  line[40] = '\r';
  line[41] = '\n';
  Print(line, 42);
}

// Compares two 20-byte digests as five words. Variable time: the digests are public.
bool DigestsEqual(const std::uint8_t* a, const std::uint8_t* b) {
  for (int i = 0; i < 20; i += 4) {
    std::uint32_t x;
    std::uint32_t y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

void PrintLine(const char* text) {
  Print(text, StringLength(text));
  Print("\r\n", 2);
}

platform::SystemError OutputError() {
  return outputError;
}

void ReportMalformed() {
  static char report[160];
  std::size_t used = 0;
  const auto append = [&](const char* text) {
    const std::size_t length = StringLength(text);
    if (length < sizeof report - used) {
      std::memcpy(report + used, text, length);
      used += length;
    }
  };
  const auto appendNumber = [&](std::size_t number) {
    char digits[24];
    *std::to_chars(digits, digits + sizeof digits - 1, number).ptr = '\0';
    append(digits);
  };

  append(fileName);
  append(":");
  appendNumber(lineNumber);
  append(": ");
  switch (lineFault) {
    case LineFault::kTextEnds:
      append("the text ends after ");
      appendNumber(vectorsBeforeFault);
      append(" of ");
      appendNumber(kVectorCount);
      append(" vectors");
      break;
    case LineFault::kNotHexDigit:
      append("a character that is not a hex digit in the data field");
      break;
    case LineFault::kEmptyField:
      append("empty data field");
      break;
    case LineFault::kOddField:
      append("odd number of hex digits in the data field");
      break;
    case LineFault::kFieldTooLong:
      append("data field longer than the 81920-byte buffer");
      break;
    case LineFault::kNone:
      break;
  }
  report[used] = '\0';
  platform::WriteStandardError(report);
}

VectorOutcome CheckVectorText(const char* text, std::size_t size) {
  textEnd = text + size;
  lineNumber = 1;
  const char* position = text;
  mismatchCount = 0;

  for (std::uint32_t vector = 0; vector < kVectorCount; ++vector) {
    position = ReadDataLine(position, messageBuffer, decodedCount);
    if (position != nullptr) {
      Sha1Digest(computedDigest, decodedCount, messageBuffer);
      PrintDigestLine(computedDigest);
      position = ReadDataLine(position, messageBuffer, decodedCount);
    }
    if (position == nullptr) {
      vectorsBeforeFault = vector;
      return VectorOutcome::malformed;
    }
    // An expected digest of any other length never matches, whatever bytes of the
    // message are left behind it in the buffer.
    if (decodedCount != 20 || !DigestsEqual(computedDigest, messageBuffer)) ++mismatchCount;
  }
  decodedCount = mismatchCount;
  return decodedCount != 0 ? VectorOutcome::mismatch : VectorOutcome::allMatched;
}

}  // namespace velmora
