// Base64Decode and Base64DecodeVar against a plain reference decoder written from its contract:
// the input, NUL-terminated, is the text; the output buffer has exactly the room the contract asks
// for (3 bytes per 4 characters). Also Base64Encode of the input bytes must decode back to them.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "lib/text/base64.h"

using namespace velmora;
using namespace velmora::fuzz;

namespace {

int SixBits(char c) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) {
    if (kAlphabet[i] == c) return i;
  }
  return -1;
}

// Quad by quad: "=" may stand only in the last place, or the last two; a padded
// quad ends the text. `written` receives the bytes of every accepted quad, also
// when a later one is rejected and the result is 0.
std::int32_t ReferenceDecode(const std::string& text, std::vector<std::uint8_t>& written) {
  for (std::size_t at = 0;; at += 4) {
    if (at == text.size()) return static_cast<std::int32_t>(written.size());
    if (text.size() - at < 4) return 0;
    const char* quad = text.data() + at;
    const int pads = quad[3] != '=' ? 0 : quad[2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (int i = 0; i < 4; ++i) {
      const int value = i < 4 - pads ? SixBits(quad[i]) : 0;
      if (value < 0) return 0;
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    for (int i = 0; i < 3 - pads; ++i)
      written.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
    if (pads != 0) return static_cast<std::int32_t>(written.size());
  }
}

void CheckDecode(std::string_view input) {
  const auto text = ExactText(input);
  const std::string reference(text.get());  // up to the first NUL, as the decoder reads
  const std::size_t room = 3 * (reference.size() / 4);
  auto output = std::make_unique<std::uint8_t[]>(room);
  const std::int32_t count = Base64Decode(text.get(), output.get());
  std::vector<std::uint8_t> expected;
  if (count != ReferenceDecode(reference, expected)) std::abort();
  if (expected.size() > room) std::abort();
  if (!expected.empty() && std::memcmp(output.get(), expected.data(), expected.size()) != 0) {
    std::abort();
  }
  // The table decoder for public texts, on the measured text.
  auto publicOutput = std::make_unique<std::uint8_t[]>(room);
  const auto length = static_cast<std::uint32_t>(reference.size());
  if (Base64DecodeVar(text.get(), length, publicOutput.get()) != count) std::abort();
  if (!expected.empty() && std::memcmp(publicOutput.get(), expected.data(), expected.size()) != 0) {
    std::abort();
  }
}

void CheckRoundTrip(std::string_view input) {
  const auto bytes = ExactBytes(input);
  const auto count = static_cast<std::int32_t>(input.size());
  const std::size_t characters = 4 * ((input.size() + 2) / 3);
  auto text = std::make_unique<char[]>(characters + 1);
  if (Base64Encode(bytes.get(), count, text.get()) != static_cast<std::int32_t>(characters)) {
    std::abort();
  }
  auto decoded = std::make_unique<std::uint8_t[]>(3 * (characters / 4));
  if (Base64Decode(text.get(), decoded.get()) != count) std::abort();
  if (count != 0 && std::memcmp(decoded.get(), bytes.get(), input.size()) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckDecode(AsText(data, size));
  CheckRoundTrip(AsText(data, size));
  return 0;
}
