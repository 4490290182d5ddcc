// The library as a host loads it, checked against python-ecdsa: its keys and
// signatures must hold there, and signatures made there must verify here.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/velmora.h"
#include "tests/test_seed.h"

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) return "-";
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

std::vector<std::uint8_t> Unhex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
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
        out << privateKey << ' ' << publicKey << ' ' << Hex(message) << ' ' << signature << '\n';
      }
    }
  }

  const std::string command = std::string(VELMORA_PYTHON) + " " + VELMORA_ORACLE_SCRIPT + " " +
                              ours.string() + " " + theirs.string() + " " + std::to_string(seed);
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  std::ifstream in(theirs);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    int expected = -1;
    std::string publicKey, messageHex, signature;
    fields >> expected >> publicKey >> messageHex >> signature;
    const auto message = Unhex(messageHex);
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
