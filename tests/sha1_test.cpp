#include "primitives/sha1.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "primitives/sha1_extensions.h"
#include "primitives/sha1_extensions_compress.h"
#include "tests/hex.h"
#include "tests/test_seed.h"

namespace velmora {
namespace {

using Digest = std::array<std::uint8_t, 20>;

Digest OpenSslSha1(const std::uint8_t* data, std::size_t length) {
  Digest digest;
  SHA1(data, length, digest.data());
  return digest;
}

Digest OurSha1(const void* data, std::uint32_t length) {
  Digest digest;
  Sha1Digest(digest.data(), length, data);
  return digest;
}

using test::TestSeed;

std::vector<std::uint8_t> RandomBytes(std::mt19937_64& random, std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

bool StateIsZero() {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&sha1State);
  for (std::size_t i = 0; i < sizeof sha1State; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Every test runs once per compression: the portable steps, and the processor's
// SHA extensions where it has them (skipped elsewhere).
enum class Compression { kPortable, kExtensions };

const char* NameOf(Compression c) {
  return c == Compression::kPortable ? "Portable" : "Extensions";
}

void PrintTo(Compression c, std::ostream* out) {
  *out << NameOf(c);
}

class Sha1DigestTest : public ::testing::TestWithParam<Compression> {
 protected:
  void SetUp() override {
    if (GetParam() == Compression::kExtensions && !Sha1ExtensionsAvailable()) {
      GTEST_SKIP() << "this processor has no SHA extensions";
    }
    Sha1ForcePortable(GetParam() == Compression::kPortable);
    ASSERT_EQ(Sha1UsesExtensions(), GetParam() == Compression::kExtensions);
  }
  void TearDown() override { Sha1ForcePortable(false); }
};

INSTANTIATE_TEST_SUITE_P(Compressions, Sha1DigestTest,
                         ::testing::Values(Compression::kPortable, Compression::kExtensions),
                         [](const ::testing::TestParamInfo<Compression>& info) {
                           return NameOf(info.param);
                         });

// Every tail size (0..63) and both final-block layouts, over many block counts.
// Odd start addresses as well: blocks are read from the caller's memory unaligned.
TEST_P(Sha1DigestTest, MatchesOpenSslForEveryLengthUpTo1100) {
  std::mt19937_64 random(TestSeed());
  for (std::uint32_t length = 0; length <= 1100; ++length) {
    const auto buffer = RandomBytes(random, length + 3);
    for (std::uint32_t offset : {0u, 3u}) {
      const std::uint8_t* message = buffer.data() + offset;
      ASSERT_EQ(OurSha1(message, length), OpenSslSha1(message, length))
          << "length " << length << ", offset " << offset;
    }
  }
}

// One chaining value after a first block serves many continuations, as HMAC's
// padded keys do: each must be SHA-1 of the block and the continuation, and the
// chaining value must not change on the way.
TEST_P(Sha1DigestTest, ContinuesFromAFirstBlockForEveryLengthUpTo300) {
  std::mt19937_64 random(TestSeed());
  const auto buffer = RandomBytes(random, 64 + 300);
  std::uint32_t chaining[5];
  Sha1FirstBlock(buffer.data(), chaining);
  EXPECT_TRUE(StateIsZero());
  for (std::uint32_t length = 0; length <= 300; ++length) {
    Digest digest;
    Sha1DigestAfterBlock(chaining, digest.data(), length, buffer.data() + 64);
    ASSERT_EQ(digest, OpenSslSha1(buffer.data(), 64 + length)) << "length " << length;
  }
  EXPECT_TRUE(StateIsZero());
}

TEST_P(Sha1DigestTest, EmptyMessageNeverTouchesInput) {
  const Digest empty = {0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b, 0x0d, 0x32, 0x55,
                        0xbf, 0xef, 0x95, 0x60, 0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09};
  EXPECT_EQ(OurSha1(nullptr, 0), empty);
}

// The digest lands over the message, at the start and at offsets inside it.
TEST_P(Sha1DigestTest, OutputMayOverlapInput) {
  std::mt19937_64 random(TestSeed() + 1);
  for (std::uint32_t length : {1u, 19u, 20u, 55u, 56u, 64u, 127u, 128u, 1000u}) {
    const auto message = RandomBytes(random, length);
    const Digest expected = OpenSslSha1(message.data(), length);
    for (std::uint32_t offset : {0u, 1u, length / 2, length}) {
      std::vector<std::uint8_t> buffer(length + 20);
      std::memcpy(buffer.data(), message.data(), length);
      Sha1Digest(buffer.data() + offset, length, buffer.data());
      EXPECT_EQ(0, std::memcmp(buffer.data() + offset, expected.data(), 20))
          << "length " << length << ", output at offset " << offset;
    }
  }
}

// Messages that end at the last readable byte: any read beyond faults.
TEST_P(Sha1DigestTest, ReadsNothingBeyondTheMessage) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  void* mapping =
      ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapping, MAP_FAILED);
  auto* base = static_cast<std::uint8_t*>(mapping);
  ASSERT_EQ(0, ::mprotect(base + page, page, PROT_NONE));
  std::mt19937_64 random(TestSeed() + 2);
  for (std::size_t i = 0; i < page; ++i) base[i] = static_cast<std::uint8_t>(random());

  for (std::uint32_t length = 0; length <= 200; ++length) {
    const std::uint8_t* message = base + page - length;
    EXPECT_EQ(OurSha1(message, length), OpenSslSha1(message, length)) << "length " << length;
  }
  ::munmap(mapping, 2 * page);
}

TEST_P(Sha1DigestTest, LeavesItsStateAllZero) {
  std::mt19937_64 random(TestSeed() + 3);
  for (std::uint32_t length : {0u, 3u, 55u, 56u, 63u, 64u, 100u, 1000u}) {
    const auto message = RandomBytes(random, length);
    OurSha1(message.data(), length);
    EXPECT_TRUE(StateIsZero()) << "after length " << length;
  }
}

// Past 2^29 bytes the bit count needs the high word of the length field; a tail of
// 60 bytes also puts that field in the second of two final blocks.
TEST_P(Sha1DigestTest, MatchesOpenSslBeyond512MiB) {
  constexpr std::uint32_t length = (1u << 29) + 60;
  std::unique_ptr<std::uint64_t[]> words(new std::uint64_t[length / 8 + 1]);
  std::uint64_t state = TestSeed() | 1;
  for (std::size_t i = 0; i < length / 8 + 1; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    words[i] = state;
  }
  const auto* message = reinterpret_cast<const std::uint8_t*>(words.get());
  EXPECT_EQ(OurSha1(message, length), OpenSslSha1(message, length));
}

struct NistVector {
  std::string where;  // file and bit length, for messages
  std::vector<std::uint8_t> message;
  Digest digest;
};

// Every vector of NIST's byte-oriented files.
std::vector<NistVector> NistVectors() {
  std::vector<NistVector> vectors;
  for (const char* name : {"SHA1ShortMsg.txt", "SHA1LongMsg.txt"}) {
    std::ifstream file(std::string(VELMORA_TESTDATA_DIR) + "/nist/" + name);
    std::string line;
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> message;
    while (std::getline(file, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("Len = ", 0) == 0)
        bits = static_cast<std::uint32_t>(std::stoul(line.substr(6)));
      if (line.rfind("Msg = ", 0) == 0) message = test::BytesFromHex(line.substr(6));
      if (line.rfind("MD = ", 0) != 0) continue;
      message.resize(bits / 8);  // the empty message is written as 00
      const auto md = test::BytesFromHex(line.substr(5));
      NistVector& v = vectors.emplace_back();
      v.where = std::string(name) + ", " + std::to_string(bits) + " bits";
      v.message = message;
      std::copy_n(md.begin(), std::min<std::size_t>(md.size(), 20), v.digest.begin());
    }
  }
  return vectors;
}

TEST_P(Sha1DigestTest, MatchesEveryNistVector) {
  const auto vectors = NistVectors();
  ASSERT_EQ(vectors.size(), 65u + 64u);
  for (const NistVector& v : vectors) {
    EXPECT_EQ(OurSha1(v.message.data(), static_cast<std::uint32_t>(v.message.size())), v.digest)
        << v.where;
  }
}

#if VELMORA_SHA1_EXTENSIONS && defined(__linux__)
// The CPUID check agrees with what the kernel reports, so a machine with the
// extensions really takes the fast path.
TEST(Sha1Extensions, DetectedExactlyWhenTheKernelReportsThem) {
  // An emulator shows the program a processor of its own, not the host's.
  if (const char* emulator = std::getenv("VELMORA_EMULATOR")) {
    GTEST_SKIP() << "under emulation (" << emulator
                 << "): /proc/cpuinfo describes another processor";
  }
  std::ifstream cpuinfo("/proc/cpuinfo");
  if (!cpuinfo) GTEST_SKIP() << "no /proc/cpuinfo";
  std::string line;
  bool flags = false;
  bool sha = false, ssse3 = false, sse41 = false;
  while (!flags && std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    flags = true;
    line += ' ';
    sha = line.find(" sha_ni ") != std::string::npos;
    ssse3 = line.find(" ssse3 ") != std::string::npos;
    sse41 = line.find(" sse4_1 ") != std::string::npos;
  }
  if (!flags) GTEST_SKIP() << "no flags line in /proc/cpuinfo";
  EXPECT_EQ(Sha1ExtensionsAvailable(), sha && ssse3 && sse41);
}
#endif

#if VELMORA_SHA1_EXTENSIONS
// The compression's block loop over a model of the four SHA instructions, as
// Intel's manual defines them: proves the lane order, the schedule and the E
// chaining on processors without the extensions (this one's model also needs
// SSSE3 and SSE4.1, which the loop itself uses).
namespace model {

using sha1_extensions::CompressBlocks;

struct Lanes {
  std::uint32_t lane[4];  // lane[3] is bits 127..96
};

VELMORA_SHA_TARGET Lanes Split(__m128i x) {
  Lanes l;
  std::memcpy(l.lane, &x, 16);
  return l;
}

VELMORA_SHA_TARGET __m128i Join(const Lanes& l) {
  __m128i x;
  std::memcpy(&x, l.lane, 16);
  return x;
}

constexpr std::uint32_t Rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

struct ModelInstructions {
  // SHA1RNDS4: four rounds from A..D (high to low lanes); the highest lane of
  // the second operand carries W0 + E, the others W1..W3.
  template <int function>
  VELMORA_SHA_TARGET static __m128i Rounds4(__m128i abcdIn, __m128i eAndWords) {
    const Lanes s = Split(abcdIn), w = Split(eAndWords);
    std::uint32_t a = s.lane[3], b = s.lane[2], c = s.lane[1], d = s.lane[0], e = 0;
    constexpr std::uint32_t k[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t f = function == 0   ? (b & c) ^ (~b & d)
                              : function == 2 ? (b & c) ^ (b & d) ^ (c & d)
                                              : b ^ c ^ d;
      const std::uint32_t t = f + Rotl(a, 5) + w.lane[3 - i] + e + k[function];
      e = d;
      d = c;
      c = Rotl(b, 30);
      b = a;
      a = t;
    }
    return Join({{d, c, b, a}});
  }
  // SHA1NEXTE: the second operand with ROL30 of the first's highest lane added to its highest lane.
  VELMORA_SHA_TARGET static __m128i NextE(__m128i a, __m128i b) {
    Lanes r = Split(b);
    r.lane[3] += Rotl(Split(a).lane[3], 30);
    return Join(r);
  }
  // SHA1MSG1: W0..W3 from the first operand, W4, W5 from the second's two highest lanes.
  VELMORA_SHA_TARGET static __m128i Message1(__m128i a, __m128i b) {
    const Lanes x = Split(a), y = Split(b);
    const std::uint32_t w0 = x.lane[3], w1 = x.lane[2], w2 = x.lane[1], w3 = x.lane[0];
    const std::uint32_t w4 = y.lane[3], w5 = y.lane[2];
    return Join({{w5 ^ w3, w4 ^ w2, w3 ^ w1, w2 ^ w0}});
  }
  // SHA1MSG2: W16..W19 from the first operand and W13..W15 in the second's lower lanes.
  VELMORA_SHA_TARGET static __m128i Message2(__m128i a, __m128i b) {
    const Lanes x = Split(a), y = Split(b);
    const std::uint32_t w16 = Rotl(x.lane[3] ^ y.lane[2], 1);
    const std::uint32_t w17 = Rotl(x.lane[2] ^ y.lane[1], 1);
    const std::uint32_t w18 = Rotl(x.lane[1] ^ y.lane[0], 1);
    const std::uint32_t w19 = Rotl(x.lane[0] ^ w16, 1);
    return Join({{w19, w18, w17, w16}});
  }
};

VELMORA_SHA_TARGET void ModelCompress(std::uint32_t chainingValue[5], const std::uint8_t* data,
                                      std::uint32_t blocks) {
  CompressBlocks<ModelInstructions>(chainingValue, data, blocks);
}

// SHA-1 of a message padded here, compressed in one call from an odd address.
Digest ModelSha1(const std::uint8_t* data, std::size_t length) {
  std::vector<std::uint8_t> padded(1);
  padded.insert(padded.end(), data, data + length);
  padded.push_back(0x80);
  while (padded.size() % 64 != 57) padded.push_back(0);
  for (int i = 7; i >= 0; --i) padded.push_back(static_cast<std::uint8_t>((length * 8) >> (8 * i)));
  std::uint32_t h[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  ModelCompress(h, padded.data() + 1, static_cast<std::uint32_t>(padded.size() / 64));
  Digest digest;
  for (int i = 0; i < 20; ++i)
    digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

class Sha1ExtensionsModel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!__builtin_cpu_supports("ssse3") || !__builtin_cpu_supports("sse4.1")) {
      GTEST_SKIP() << "the model runs the loop's SSSE3 and SSE4.1 instructions";
    }
  }
};

TEST_F(Sha1ExtensionsModel, MatchesOpenSslForEveryLengthUpTo1100) {
  std::mt19937_64 random(TestSeed() + 4);
  for (std::uint32_t length = 0; length <= 1100; ++length) {
    const auto message = RandomBytes(random, length);
    ASSERT_EQ(ModelSha1(message.data(), length), OpenSslSha1(message.data(), length))
        << "length " << length;
  }
}

TEST_F(Sha1ExtensionsModel, MatchesEveryNistVector) {
  for (const NistVector& v : NistVectors()) {
    EXPECT_EQ(ModelSha1(v.message.data(), v.message.size()), v.digest) << v.where;
  }
}

}  // namespace model
#endif

}  // namespace
}  // namespace velmora
