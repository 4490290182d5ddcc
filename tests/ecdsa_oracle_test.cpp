// The library as a host loads it, checked against python-ecdsa: its keys and
// signatures must hold there, and signatures made there must verify here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/velmora.h"
#include "tests/child_process.h"
#include "tests/hex.h"
#include "tests/test_seed.h"

namespace {

// Hex of a message; "-" stands for the empty one, so every line has four fields.
std::string MessageHex(const std::vector<std::uint8_t>& bytes) {
  return bytes.empty() ? "-" : velmora::test::HexOf(bytes);
}

std::vector<std::uint8_t> MessageFromHex(const std::string& hex) {
  return hex == "-" ? std::vector<std::uint8_t>{} : velmora::test::BytesFromHex(hex);
}

TEST(EcdsaOracle, AgreesWithPythonEcdsa) {
  const std::uint64_t seed = velmora::test::TestSeed();
  std::mt19937_64 random(seed);

  const auto directory =
      std::filesystem::temp_directory_path() /
      ("velmora_oracle_" + std::to_string(seed) + "_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(directory);
  const auto ours = directory / "library.txt";
  const auto theirs = directory / "oracle.txt";

  {
    std::ofstream out(ours);
    for (int key = 0; key < 4; ++key) {
      char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
      char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
      ASSERT_EQ(ECDSA_Keygen(publicKey, privateKey), 1);
      for (int m = 0; m < 8; ++m) {
        // Length 0 first (null message), then lengths around the SHA-1 block edges.
        const auto length = static_cast<std::uint32_t>(m == 0 ? 0 : random() % 130);
        std::vector<std::uint8_t> message(length);
        for (auto& b : message) b = static_cast<std::uint8_t>(random());
        char signature[VELMORA_SIGNATURE_BUFFER];
        ASSERT_EQ(ECDSA_Sign(privateKey, length ? message.data() : nullptr, length, signature), 1);
        out << privateKey << ' ' << publicKey << ' ' << MessageHex(message) << ' ' << signature
            << '\n';
      }
    }
  }

  const velmora::test::ChildRun oracle =
      velmora::test::RunChild({VELMORA_PYTHON, VELMORA_ORACLE_SCRIPT, ours.string(),
                               theirs.string(), std::to_string(seed)});
  ASSERT_EQ(oracle.exitCode, 0) << oracle.out << oracle.err;

  std::ifstream in(theirs);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    int expected = -1;
    std::string publicKey, messageHex, signature;
    fields >> expected >> publicKey >> messageHex >> signature;
    const auto message = MessageFromHex(messageHex);
    EXPECT_EQ(ECDSA_Verify(publicKey.c_str(), message.empty() ? nullptr : message.data(),
                           static_cast<std::uint32_t>(message.size()), signature.c_str()),
              expected)
        << line;
    ++checked;
  }
  EXPECT_EQ(checked, 4 * 8 * 4);  // every oracle line arrived
  std::filesystem::remove_all(directory);
}

}  // namespace
