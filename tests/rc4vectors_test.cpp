// Runs rc4vectors as a child process, reads its output through pipes and checks
// it byte for byte against text built here from OpenSSL's RC4.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/child_process.h"
#include "tests/hex.h"

namespace velmora {
namespace {

using test::ChildRun;
using test::RunChild;

// RC4 keystream of `length` bytes for a 16-byte key, from OpenSSL's legacy provider.
std::vector<std::uint8_t> OracleKeystream(const std::array<std::uint8_t, 16>& key,
                                          std::size_t length) {
  // Loaded once per process and kept for its whole life; the cipher is fetched only if the
  // provider loaded, so a missing provider turns every later call into a reported failure.
  static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static EVP_CIPHER* const rc4 = legacy ? EVP_CIPHER_fetch(nullptr, "RC4", nullptr) : nullptr;
  std::vector<std::uint8_t> stream(length, 0);
  // Returning a zeroed stream of the full length keeps callers' block offsets in range, e.g. set 4
  // reading 64 bytes at 131008 of 131072.
  if (rc4 == nullptr) {
    ADD_FAILURE() << "OpenSSL's legacy provider has no RC4";
    return stream;
  }
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  int written = 0;
  // Encrypting the zero buffer in place leaves the bare keystream, since RC4 XORs it over the
  // input; the 16-byte key is RC4's default key length, so no length call is needed, and a short
  // write counts as failure.
  const bool ok = EVP_EncryptInit_ex2(context, rc4, key.data(), nullptr, nullptr) == 1 &&
                  EVP_EncryptUpdate(context, stream.data(), &written, stream.data(),
                                    static_cast<int>(length)) == 1 &&
                  static_cast<std::size_t>(written) == length;
  EVP_CIPHER_CTX_free(context);
  EXPECT_TRUE(ok) << "OpenSSL RC4 failed";
  return stream;
}

// Upper-case hex, as the program prints it.
std::string Hex(const std::uint8_t* bytes, std::size_t count) {
  return test::HexOf(bytes, count, test::HexCase::kUpper);
}

// Every label is 31 characters wide, so continuation lines use this indent to keep the hex columns
// aligned.
const std::string kIndent(31, ' ');

// One 64-byte block under its label: four lines of 16 bytes.
void AppendBlock(std::string& text, const std::string& label, const std::uint8_t* bytes) {
  // For example 17 spaces plus "stream[0..63]=" (14 characters) gives 31; a label of any other
  // width would shift the printed hex.
  EXPECT_EQ(label.size(), 31u) << label;
  for (int line = 0; line < 4; ++line) {
    // Each line holds 16 bytes as 32 upper-case hex digits and ends in CRLF.
    text += (line == 0 ? label : kIndent) + Hex(bytes + 16 * line, 16) + "\r\n";
  }
}

// One test-vector set: its number, how many vectors, the keystream length per vector, the four
// offsets of the printed 64-byte blocks with their labels, and the label of the folded block.
struct ExpectedSet {
  int number;
  int vectors;
  std::size_t streamLength;
  std::array<std::size_t, 4> offsets;
  std::array<std::string, 4> labels;
  std::string foldLabel;
};

// Set 1 sets one bit, walking from the top bit of byte 0 (v = 9 gives byte 1 = 0x40); set 2
// repeats v; set 3 counts up from v mod 256 (v = 250 wraps after FF); set 4 uses (83k + 5v) mod
// 256, so k = 1, v = 0 gives 0x53.
std::array<std::uint8_t, 16> ExpectedKey(int set, int v) {
  std::array<std::uint8_t, 16> key{};
  for (int k = 0; k < 16; ++k) {
    switch (set) {
      case 1:
        key[k] = (k == v / 8) ? static_cast<std::uint8_t>(1u << (7 - v % 8)) : 0;
        break;
      case 2:
        key[k] = static_cast<std::uint8_t>(v);
        break;
      case 3:
        key[k] = static_cast<std::uint8_t>((v + k) % 256);
        break;
      default:
        key[k] = static_cast<std::uint8_t>((83 * k + 5 * v) % 256);
        break;
    }
  }
  return key;
}

// The complete output the printer should produce, laid out from the published format.
std::string BuildExpectedOutput() {
  const std::string star80(80, '*');
  std::string text = star80 + "\r\n" +
                     "*Project NESSIE - New European Schemes for Signature, Integrity, and "
                     "Encryption*\r\n" +
                     star80 + "\r\n\r\n" + "Primitive Name: Rc4 (arcfour)\r\n" +
                     std::string(29, '=') + "\r\n" + "Key size: 128 bits\r\n" +
                     "No initial value (IV) mode\r\n\r\n";

  const std::array<std::string, 4> shortLabels = {
      std::string(17, ' ') + "stream[0..63]=", std::string(14, ' ') + "stream[192..255]=",
      std::string(14, ' ') + "stream[256..319]=", std::string(14, ' ') + "stream[448..511]="};
  const std::string shortFold = std::string(11, ' ') + "stream[0..511]xored=";
  // Sets 1 to 3 print 512-byte streams for 128, 256 and 256 vectors; set 4 has only four vectors
  // but 131072-byte streams, with blocks around the 65536 midpoint.
  const ExpectedSet sets[] = {
      {1, 128, 512, {0, 192, 256, 448}, shortLabels, shortFold},
      {2, 256, 512, {0, 192, 256, 448}, shortLabels, shortFold},
      {3, 256, 512, {0, 192, 256, 448}, shortLabels, shortFold},
      {4,
       4,
       131072,
       {0, 65472, 65536, 131008},
       {std::string(17, ' ') + "stream[0..63]=", std::string(10, ' ') + "stream[65472..65535]=",
        std::string(10, ' ') + "stream[65536..65599]=",
        std::string(8, ' ') + "stream[131008..131071]="},
       std::string(8, ' ') + "stream[0..131071]xored="},
  };

  for (const ExpectedSet& set : sets) {
    text += "Test vectors -- set " + std::to_string(set.number) + "\r\n" + std::string(21, '=') +
            "\r\n\r\n";
    for (int v = 0; v < set.vectors; ++v) {
      char line[32];
      // The %3d pads the vector number to three places, as in "vector#  9".
      std::snprintf(line, sizeof line, "Set %d, vector#%3d:\r\n", set.number, v);
      text += line;
      const std::array<std::uint8_t, 16> key = ExpectedKey(set.number, v);
      text += std::string(27, ' ') + "key=" + Hex(key.data(), key.size()) + "\r\n";
      const std::vector<std::uint8_t> stream = OracleKeystream(key, set.streamLength);
      for (int s = 0; s < 4; ++s) AppendBlock(text, set.labels[s], &stream[set.offsets[s]]);
      std::uint8_t fold[64] = {};
      // Byte n is XORed into fold[n % 64], so a 512-byte stream folds eight blocks into one.
      for (std::size_t n = 0; n < stream.size(); ++n) fold[n % 64] ^= stream[n];
      AppendBlock(text, set.foldLabel, fold);
      text += "\r\n";
    }
  }
  return text + "\r\n\r\nEnd of test vectors\r\n";
}

// Line number (from 1) and both versions of the first line where the texts differ.
std::string FirstDifference(std::string_view actual, std::string_view expected) {
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Both texts agree up to `at`, so the same line start is valid for either of them.
  const std::size_t lineStart = actual.substr(0, at).rfind('\n') + 1;  // npos + 1 == 0
  std::size_t lineNumber = 1;
  for (std::size_t n = 0; n < lineStart; ++n) lineNumber += actual[n] == '\n';
  auto lineAt = [lineStart](std::string_view text) {
    // When the line has no further newline, find gives npos and the substring runs to the end of
    // the text.
    return std::string(text.substr(lineStart, text.find('\n', lineStart) - lineStart));
  };
  return "line " + std::to_string(lineNumber) + ":\n  got      \"" + lineAt(actual) +
         "\"\n  expected \"" + lineAt(expected) + "\"";
}

class Rc4Vectors : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both are built once per suite and shared by its tests, so the child runs once and the 644
    // oracle keystreams are computed once.
    run_ = new ChildRun(RunChild({RC4VECTORS_PATH}));
    expected_ = new std::string(BuildExpectedOutput());
  }
  static void TearDownTestSuite() {
    delete run_;
    delete expected_;
  }
  static ChildRun* run_;
  static std::string* expected_;
};

ChildRun* Rc4Vectors::run_ = nullptr;
std::string* Rc4Vectors::expected_ = nullptr;

TEST(Rc4VectorsOracle, MatchesRfc6229) {
  // RFC 6229, 128-bit key 0x0102..10, keystream bytes 0..15.
  const std::array<std::uint8_t, 16> key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::vector<std::uint8_t> stream = OracleKeystream(key, 16);
  EXPECT_EQ(Hex(stream.data(), 16), "9AC7CC9A609D1EF7B2932899CDE41B97");
}

TEST_F(Rc4Vectors, WholeOutputThroughPipeMatchesOracle) {
  ASSERT_EQ(run_->signal, 0);
  EXPECT_EQ(run_->exitCode, 0);
  EXPECT_EQ(run_->err, "");
  // A plain boolean check keeps the failure message to the first differing line instead of
  // printing both texts of close to 900 KB.
  EXPECT_TRUE(run_->out == *expected_) << FirstDifference(run_->out, *expected_);
}

TEST_F(Rc4Vectors, SizeAndLineEnds) {
  const std::string& out = run_->out;
  EXPECT_EQ(out.size(), 893805u);
  std::size_t lines = 0;
  std::size_t bareLineFeeds = 0;
  for (std::size_t n = 0; n < out.size(); ++n) {
    if (out[n] != '\n') continue;
    ++lines;
    // A line feed at position 0 has no carriage return before it and counts as bare.
    bareLineFeeds += n == 0 || out[n - 1] != '\r';
  }
  EXPECT_EQ(lines, 14836u);
  EXPECT_EQ(bareLineFeeds, 0u);
  // Four CRLFs follow the last vector: its closing blank line plus the two empty lines of the
  // trailer.
  EXPECT_TRUE(out.ends_with("\r\n\r\n\r\n\r\nEnd of test vectors\r\n"));
}

TEST_F(Rc4Vectors, KeysAtTheEdgesOfEachSetRule) {
  struct Case {
    const char* vectorLine;
    const char* keyHex;
  };
  const Case cases[] = {
      {"Set 1, vector#  0:", "80000000000000000000000000000000"},
      {"Set 1, vector#  9:", "00400000000000000000000000000000"},
      {"Set 1, vector#127:", "00000000000000000000000000000001"},
      {"Set 2, vector#255:", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"Set 3, vector#250:", "FAFBFCFDFEFF00010203040506070809"},
      {"Set 4, vector#  0:", "0053A6F94C9FF24598EB3E91E4378ADD"},
      {"Set 4, vector#  3:", "0F62B5085BAE0154A7FA4DA0F34699EC"},
  };
  for (const Case& c : cases) {
    const std::string wanted = std::string("\r\n") + c.vectorLine + "\r\n" + std::string(27, ' ') +
                               "key=" + c.keyHex + "\r\n";
    EXPECT_NE(run_->out.find(wanted), std::string::npos) << c.vectorLine;
  }
}

TEST_F(Rc4Vectors, FailedAllocationIsReportedNotWrittenThrough) {
  const ChildRun failed = RunChild({RC4VECTORS_FAILING_ALLOCATION_PATH});
  // The signal is printed so that a crash can be told apart from an ordinary failing exit.
  ASSERT_NE(failed.exitCode, -1) << "signal " << failed.signal;
  EXPECT_NE(failed.exitCode, 0);
  // One line on standard error.
  ASSERT_FALSE(failed.err.empty());
  // Exactly one line: the only newline is the last character.
  EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << failed.err;
  // Sets 1 to 3 and set 4's header come out intact; nothing after them.
  const std::string set4 = "Test vectors -- set 4\r\n=====================\r\n\r\n";
  // The expected prefix ends right after set 4's header, so any vector line of set 4 in the output
  // makes the comparison fail.
  const std::size_t set4End = expected_->find(set4) + set4.size();
  EXPECT_TRUE(failed.out == expected_->substr(0, set4End))
      << FirstDifference(failed.out, expected_->substr(0, set4End));
}

}  // namespace
}  // namespace velmora
