// Between calls the Workspace holds nothing of a call but the active modulus
// with its complement and the random pool: every
// slot an export wrote is zero again when it returns, on success and on every
// failure. Linked against velmora_core to see the Workspace itself.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/velmora.h"
#include "primitives/sha1.h"
#include "tests/export_cases.h"
#include "tests/workspace_scratch.h"

namespace velmora::test {
namespace {

// Names the first nonzero byte outside what may persist, or "".
std::string LeftOver() {
  const std::string leftOver = WorkspaceLeftOver();
  if (!leftOver.empty()) return leftOver;
  const auto* sha = reinterpret_cast<const unsigned char*>(&sha1State);
  for (std::size_t i = 0; i < sizeof sha1State; ++i) {
    if (sha[i] != 0) return "sha1State byte " + std::to_string(i);
  }
  return "";
}

TEST(ExportWorkspace, SuccessfulCallsLeaveNothing) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  ASSERT_EQ(ECDSA_Keygen(publicKey, privateKey), 1);
  EXPECT_EQ(LeftOver(), "") << "after ECDSA_Keygen";
  ASSERT_EQ(ECDSA_Sign(privateKey, "message", 7, signature), 1);
  EXPECT_EQ(LeftOver(), "") << "after ECDSA_Sign";
  ASSERT_EQ(ECDSA_Verify(publicKey, "message", 7, signature), 1);
  EXPECT_EQ(LeftOver(), "") << "after ECDSA_Verify";
}

TEST(ExportWorkspace, FailedCallsLeaveNothing) {
  const Fixture f = MakeFixture();
  ASSERT_FALSE(f.signature.empty());
  ASSERT_EQ(LeftOver(), "");
  char same[VELMORA_PUBLIC_KEY_BUFFER];
  EXPECT_EQ(ECDSA_Keygen(same, same), 0);
  EXPECT_EQ(LeftOver(), "") << "ECDSA_Keygen with one buffer";
  for (const auto& c : RejectedPrivateKeys(f)) {
    char signature[VELMORA_SIGNATURE_BUFFER];
    EXPECT_EQ(ECDSA_Sign(c.privateKeyText.c_str(), "m", 1, signature), 0) << c.name;
    EXPECT_EQ(LeftOver(), "") << "ECDSA_Sign, " << c.name;
  }
  for (const auto& c : RejectedVerifications(f)) {
    EXPECT_EQ(ECDSA_Verify(c.publicKeyText.c_str(), c.message.data(),
                           static_cast<std::uint32_t>(c.message.size()), c.signatureText.c_str()),
              0)
        << c.name;
    EXPECT_EQ(LeftOver(), "") << "ECDSA_Verify, " << c.name;
  }
}

}  // namespace
}  // namespace velmora::test
