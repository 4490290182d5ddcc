/*
 * Converts between velmora's base64 texts and the big-endian integers that the standard formats
 * use, reversing the byte order in each direction. Public keys and signatures share one 32-byte
 * layout of two integers. Private keys are a single 16-byte integer, handled with constant-time
 * base64 and wiped scratch buffers.
 */
#include "tools/velmora/formats/key_texts.h"

#include <cstring>

#include "lib/text/base64.h"
#include "primitives/secure_wipe.h"

namespace velmora::formats {
namespace {

// Text lengths leave out the terminating NUL that the buffer sizes include.
constexpr std::uint32_t kPairTextLength = VELMORA_PUBLIC_KEY_BUFFER - 1;
constexpr std::uint32_t kScalarTextLength = VELMORA_PRIVATE_KEY_BUFFER - 1;

// Reverses the byte order: the texts' least significant first, or back.
void Reversed(const std::uint8_t* in, Integer128& out) {
  // in[0] goes to out[15], and in[15] goes to out[0].
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = in[out.size() - 1 - i];
}

void ReversedInto(const Integer128& in, std::uint8_t* out) {
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[in.size() - 1 - i];
}

// Two integers from a 44-character text.
bool PairFromText(const char* text, Integer128& first, Integer128& second) {
  // Only a 32-byte decode is a pair; the buffer has room for one byte more. The first 16 bytes are
  // the first integer.
  std::uint8_t bytes[33];
  if (std::strlen(text) != kPairTextLength || Base64DecodeVar(text, kPairTextLength, bytes) != 32) {
    return false;
  }
  Reversed(bytes, first);
  Reversed(bytes + 16, second);
  return true;
}

void PairToText(const Integer128& first, const Integer128& second, char (&text)[45]) {
  std::uint8_t bytes[32];
  ReversedInto(first, bytes);
  ReversedInto(second, bytes + 16);
  Base64Encode(bytes, 32, text);
}

}  // namespace

bool PublicKeyFromText(const char* text, PointBytes& point) {
  return PairFromText(text, point.x, point.y);
}

bool SignatureFromText(const char* text, Integer128& r, Integer128& s) {
  return PairFromText(text, r, s);
}

bool PrivateKeyFromText(const char* text, Integer128& d) {
  std::uint8_t bytes[18] = {};
  const bool read = std::strlen(text) == kScalarTextLength &&
                    Base64DecodeCounted(text, kScalarTextLength, bytes) == 16;
  // d is written and bytes is wiped whatever the result, so the caller must check the return value
  // before using d.
  Reversed(bytes, d);
  SecureWipe(bytes);
  return read;
}

void PublicKeyToText(const PointBytes& point, char (&text)[VELMORA_PUBLIC_KEY_BUFFER]) {
  // PairToText takes char(&)[45], so these calls compile only when the buffer size is 45.
  PairToText(point.x, point.y, text);
}

void SignatureToText(const Integer128& r, const Integer128& s,
                     char (&text)[VELMORA_SIGNATURE_BUFFER]) {
  PairToText(r, s, text);
}

void PrivateKeyToText(const Integer128& d, char (&text)[VELMORA_PRIVATE_KEY_BUFFER]) {
  std::uint8_t bytes[16];
  ReversedInto(d, bytes);
  Base64Encode(bytes, 16, text);
  SecureWipe(bytes);
}

}  // namespace velmora::formats
