// libvelmora.so as a host sees it: linked against the shared library and
// reached only through lib/velmora.h.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/velmora.h"
#include "tests/child_process.h"
#include "tests/export_cases.h"

namespace velmora::test {
namespace {

// Gives a string's length in the 32-bit form the exports take for a message.
std::uint32_t Size(const std::string& s) {
  return static_cast<std::uint32_t>(s.size());
}

// The message goes by data() and an explicit length, so any NUL bytes in it are signed or verified
// too; the key and signature texts go as NUL-terminated strings.
int Verify(const std::string& publicKey, const std::string& message, const std::string& signature) {
  return ECDSA_Verify(publicKey.c_str(), message.data(), Size(message), signature.c_str());
}

TEST(VelmoraLibrary, ExportsExactlyTheThreeCalls) {
  // Asks nm for the library's defined dynamic symbols, one "address type name" line each; a line
  // that does not yield all three fields is skipped.
  const ChildRun nm = RunChild({VELMORA_NM, "-D", "--defined-only", VELMORA_LIBRARY_PATH});
  ASSERT_EQ(nm.exitCode, 0) << nm.err;
  std::set<std::string> names;
  std::istringstream lines(nm.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  // The sets must be equal, so any further defined dynamic symbol fails the test, as does a
  // missing export.
  EXPECT_EQ(names, (std::set<std::string>{"ECDSA_Keygen", "ECDSA_Sign", "ECDSA_Verify"}));
}

TEST(VelmoraLibrary, KeygenWritesFreshKeyTexts) {
  char publicKey[2][VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[2][VELMORA_PRIVATE_KEY_BUFFER];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(ECDSA_Keygen(publicKey[i], privateKey[i]), 1);
    // A private key text is 24 characters ending in two '=', a public key text 44 characters
    // ending in exactly one.
    EXPECT_EQ(std::strlen(privateKey[i]), 24u);
    EXPECT_EQ(std::string(privateKey[i]).substr(22), "==");
    EXPECT_EQ(std::strlen(publicKey[i]), 44u);
    EXPECT_EQ(publicKey[i][43], '=');
    EXPECT_NE(publicKey[i][42], '=');
  }
  // Two calls must give different keys, since each draws fresh randomness.
  EXPECT_STRNE(privateKey[0], privateKey[1]);
  EXPECT_STRNE(publicKey[0], publicKey[1]);

  char same[64];
  std::memset(same, '#', sizeof same);
  // One buffer passed for both outputs is refused with 0, and the '#' fill shows that not a byte
  // of it was written.
  EXPECT_EQ(ECDSA_Keygen(same, same), 0);
  EXPECT_EQ(std::string(same, sizeof same), std::string(sizeof same, '#'));
}

// Lengths across the SHA-1 block edges and one long message; length 0 with a null
// message. Every second signature of the same message differs and also verifies.
TEST(VelmoraLibrary, SignaturesRoundTrip) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  ASSERT_EQ(ECDSA_Keygen(publicKey, privateKey), 1);

  char signature[VELMORA_SIGNATURE_BUFFER];
  // A null message is accepted when its length is 0; the same signature then fails for the
  // one-byte message "x".
  ASSERT_EQ(ECDSA_Sign(privateKey, nullptr, 0, signature), 1);
  EXPECT_EQ(ECDSA_Verify(publicKey, nullptr, 0, signature), 1);
  EXPECT_EQ(ECDSA_Verify(publicKey, "x", 1, signature), 0);

  std::vector<std::uint32_t> lengths;
  // With 64-byte SHA-1 blocks and 9 bytes of padding, lengths 55 and 56 fall on either side of one
  // block, 119 and 120 of two, and 64 and 128 fill blocks exactly.
  for (std::uint32_t n = 1; n <= 130; ++n) lengths.push_back(n);
  lengths.push_back(100000);
  for (const std::uint32_t length : lengths) {
    SCOPED_TRACE(length);
    std::string message(length, '\0');
    // The bytes depend on the length, so each length signs different content: for length 3 they
    // are 3, 134 and 9 (265 mod 256).
    for (std::uint32_t i = 0; i < length; ++i) message[i] = static_cast<char>(i * 131 + length);
    char first[VELMORA_SIGNATURE_BUFFER];
    char second[VELMORA_SIGNATURE_BUFFER];
    ASSERT_EQ(ECDSA_Sign(privateKey, message.data(), length, first), 1);
    ASSERT_EQ(ECDSA_Sign(privateKey, message.data(), length, second), 1);
    EXPECT_EQ(std::strlen(first), 44u);
    EXPECT_EQ(first[43], '=');
    // Each signature draws a new nonce, so two signatures of one message must differ.
    EXPECT_STRNE(first, second);
    EXPECT_EQ(Verify(publicKey, message, first), 1);
    EXPECT_EQ(Verify(publicKey, message, second), 1);
  }
}

// Every one of the first 42 characters of either text carries 6 bits of r, s, x
// or y; changing any of them must break the signature.
TEST(VelmoraLibrary, EveryCharacterCounts) {
  const Fixture f = MakeFixture();
  ASSERT_FALSE(f.signature.empty());
  ASSERT_EQ(Verify(f.publicKey, f.message, f.signature), 1);
  for (int i = 0; i < 42; ++i) {
    SCOPED_TRACE(i);
    std::string signature = f.signature;
    // The 'z'/'y' choice makes sure the character really changes.
    signature[i] = signature[i] == 'z' ? 'y' : 'z';
    EXPECT_EQ(Verify(f.publicKey, f.message, signature), 0);
    std::string publicKey = f.publicKey;
    publicKey[i] = publicKey[i] == 'z' ? 'y' : 'z';
    EXPECT_EQ(Verify(publicKey, f.message, f.signature), 0);
  }
}

TEST(VelmoraLibrary, SignRejectsMalformedKeysAndWritesNothing) {
  const Fixture f = MakeFixture();
  ASSERT_FALSE(f.signature.empty());
  for (const auto& c : RejectedPrivateKeys(f)) {
    SCOPED_TRACE(c.name);
    char signature[VELMORA_SIGNATURE_BUFFER];
    // The '#' fill shows whether a refused key still left a partial signature in the buffer.
    std::memset(signature, '#', sizeof signature);
    EXPECT_EQ(ECDSA_Sign(c.privateKeyText.c_str(), f.message.data(), Size(f.message), signature),
              0);
    EXPECT_EQ(std::string(signature, sizeof signature), std::string(sizeof signature, '#'));
  }
}

TEST(VelmoraLibrary, VerifyRejects) {
  const Fixture f = MakeFixture();
  ASSERT_FALSE(f.signature.empty());
  ASSERT_EQ(Verify(f.publicKey, f.message, f.signature), 1);
  for (const auto& c : RejectedVerifications(f)) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Verify(c.publicKeyText, c.message, c.signatureText), 0);
  }
}

// A null pointer, other than a message of length 0, gives 0 and no write.
TEST(VelmoraLibrary, NullPointersGiveZero) {
  const Fixture f = MakeFixture();
  ASSERT_FALSE(f.signature.empty());
  // These pointers point into f's strings and stay valid for as long as f does.
  const char* key = f.privateKey.c_str();
  const char* pub = f.publicKey.c_str();
  const char* sig = f.signature.c_str();
  // Every refused call below is given this buffer as its output, so any write would show in the
  // '#' fill checked at the end.
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(ECDSA_Keygen(nullptr, buffer), 0);
  EXPECT_EQ(ECDSA_Keygen(buffer, nullptr), 0);
  EXPECT_EQ(ECDSA_Keygen(nullptr, nullptr), 0);
  EXPECT_EQ(ECDSA_Sign(nullptr, "m", 1, buffer), 0);
  // A null message with length 1 is refused, unlike the null message of length 0 that signs in
  // SignaturesRoundTrip.
  EXPECT_EQ(ECDSA_Sign(key, nullptr, 1, buffer), 0);
  EXPECT_EQ(ECDSA_Sign(key, "m", 1, nullptr), 0);
  EXPECT_EQ(ECDSA_Verify(nullptr, "m", 1, sig), 0);
  EXPECT_EQ(ECDSA_Verify(pub, nullptr, 1, sig), 0);
  EXPECT_EQ(ECDSA_Verify(pub, "m", 1, nullptr), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
}

}  // namespace
}  // namespace velmora::test
