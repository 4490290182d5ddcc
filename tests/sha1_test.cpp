#include "primitives/sha1.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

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

// Every tail size (0..63) and both final-block layouts, over many block counts.
TEST(Sha1Digest, MatchesOpenSslForEveryLengthUpTo1100) {
  std::mt19937_64 random(TestSeed());
  for (std::uint32_t length = 0; length <= 1100; ++length) {
    const auto message = RandomBytes(random, length);
    ASSERT_EQ(OurSha1(message.data(), length), OpenSslSha1(message.data(), length))
        << "length " << length;
  }
}

TEST(Sha1Digest, EmptyMessageNeverTouchesInput) {
  const Digest empty = {0xda, 0x39, 0xa3, 0xee, 0x5e, 0x6b, 0x4b, 0x0d, 0x32, 0x55,
                        0xbf, 0xef, 0x95, 0x60, 0x18, 0x90, 0xaf, 0xd8, 0x07, 0x09};
  EXPECT_EQ(OurSha1(nullptr, 0), empty);
}

// The digest lands over the message, at the start and at offsets inside it.
TEST(Sha1Digest, OutputMayOverlapInput) {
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
TEST(Sha1Digest, ReadsNothingBeyondTheMessage) {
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

TEST(Sha1Digest, LeavesItsStateAllZero) {
  std::mt19937_64 random(TestSeed() + 3);
  for (std::uint32_t length : {0u, 3u, 55u, 56u, 63u, 64u, 100u, 1000u}) {
    const auto message = RandomBytes(random, length);
    OurSha1(message.data(), length);
    EXPECT_TRUE(StateIsZero()) << "after length " << length;
  }
}

// Past 2^29 bytes the bit count needs the high word of the length field; a tail of
// 60 bytes also puts that field in the second of two final blocks.
TEST(Sha1Digest, MatchesOpenSslBeyond512MiB) {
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

}  // namespace
}  // namespace velmora
