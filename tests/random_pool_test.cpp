// The random pool against a construction of its own made from OpenSSL's SHA-1
// and RC4, with fixed samples and fixed random bytes supplied through the
// platform's entropy table; and, with the system's real sources, the seeds of a
// forked child.
#define OPENSSL_SUPPRESS_DEPRECATED  // RC4_KEY and RC4() are the only way to restart a stream

#include "lib/random/random_pool.h"

#include <gtest/gtest.h>
#include <openssl/rc4.h>
#include <openssl/sha.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/entropy_sources.h"
#include "primitives/rc4.h"

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the fixed sources report. A reader marked as failing writes nothing.
struct Samples {
  std::array<std::uint8_t, 32> memory = {32,   0, 0, 0,  41,   0,  0,  0,  0,  0, 0,
                                         0x80, 0, 0, 0,  0x20, 1,  2,  3,  4,  5, 6,
                                         7,    8, 9, 10, 11,   12, 13, 14, 15, 16};
  std::int32_t cursorX = 640;
  std::int32_t cursorY = -12;
  bool cursorFails = false;
  std::uint32_t processId = 4242;
  std::uint32_t threadId = 4243;
  std::array<std::uint16_t, 8> time = {2024, 2, 4, 29, 23, 59, 58, 999};
  std::uint32_t volumeSerial = 0x1234abcd;
  bool volumeFails = false;
  std::uint32_t tickCount = 0xfffffff0;
  std::uint64_t timeStampCounter = 0x0123456789abcdef;
  // What the system's random source delivers in its one request per seed: 8
  // bytes over the cursor position, then 4 over the volume serial.
  std::array<std::uint8_t, 12> random = {0x5a, 0xc3, 0x0f, 0x99, 0x27, 0xe1,
                                         0x7d, 0x40, 0xb6, 0x18, 0xfe, 0x63};
  bool randomFails = false;
};

Samples samples;
int gatherings = 0;  // the memory reader runs once per gathering

void Put32(std::uint8_t* to, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutTime(std::uint8_t* to) {
  for (int i = 0; i < 8; ++i) {
    to[2 * i] = static_cast<std::uint8_t>(samples.time[i]);
    to[2 * i + 1] = static_cast<std::uint8_t>(samples.time[i] >> 8);
  }
}

const platform::EntropySources fixedSources = {
    .readMemoryStatus =
        [](std::span<std::uint8_t, 32> record) {
          ++gatherings;
          std::memcpy(record.data(), samples.memory.data(), 32);
        },
    .readCursorPosition =
        [](std::span<std::uint8_t, 8> position) {
          if (samples.cursorFails) return;
          Put32(position.data(), static_cast<std::uint32_t>(samples.cursorX));
          Put32(position.data() + 4, static_cast<std::uint32_t>(samples.cursorY));
        },
    .currentProcessId = [] { return samples.processId; },
    .currentThreadId = [] { return samples.threadId; },
    .readLocalTime = [](std::span<std::uint8_t, 16> time) { PutTime(time.data()); },
    .readVolumeSerial =
        [](std::span<std::uint8_t, 4> serial) {
          if (!samples.volumeFails) Put32(serial.data(), samples.volumeSerial);
        },
    .tickCount = [] { return samples.tickCount; },
    .timeStampCounter = [] { return samples.timeStampCounter; },
    .readSystemRandom =
        [](std::span<std::uint8_t> bytes) {
          if (samples.randomFails) return false;
          // One request per seed: 8 bytes for the cursor, then 4 for the volume.
          if (bytes.size() != samples.random.size()) return false;
          std::memcpy(bytes.data(), samples.random.data(), bytes.size());
          return true;
        },
};

// The pool rebuilt step by step from OpenSSL's SHA-1 and RC4. OpenSSL's RC4 keeps
// its counters between calls; setting them to 0 gives the restart of each run.
class ModelPool {
 public:
  Bytes Fill(std::size_t length) {
    if (count_ == 0) Gather();
    Bytes out(length, 0);
    Run(out.data(), length);
    count_ += length;
    if (count_ >= 32768) count_ = 0;
    return out;
  }

  const std::uint8_t* seedKey() const { return seedKey_; }
  const std::uint8_t* sourceDigests() const { return sourceDigests_; }
  Bytes permutation() const { return Bytes(rc4_.data, rc4_.data + 256); }

 private:
  // XORs one run of keystream into data, in place.
  void Run(std::uint8_t* data, std::size_t length) {
    rc4_.x = 0;
    rc4_.y = 0;
    RC4(&rc4_, length, data, data);
  }

  void Gather() {
    std::uint8_t cursor[16];
    // A failed read leaves the sample area as the last gathering's key left it.
    std::memcpy(cursor, seedKey_, 8);
    if (!samples.cursorFails) {
      Put32(cursor, static_cast<std::uint32_t>(samples.cursorX));
      Put32(cursor + 4, static_cast<std::uint32_t>(samples.cursorY));
    }
    Mix(cursor, 0, 8);
    Put32(cursor + 8, samples.processId);
    Put32(cursor + 12, samples.threadId);

    std::uint8_t time[16];
    PutTime(time);

    std::uint8_t volume[16];
    std::memcpy(volume, time, 4);  // a failed read leaves the year and month there
    if (!samples.volumeFails) Put32(volume, samples.volumeSerial);
    Mix(volume, 8, 4);
    Put32(volume + 4, samples.tickCount);
    Put32(volume + 8, static_cast<std::uint32_t>(samples.timeStampCounter));
    Put32(volume + 12, static_cast<std::uint32_t>(samples.timeStampCounter >> 32));

    SHA1(samples.memory.data(), 32, sourceDigests_);
    SHA1(cursor, 16, sourceDigests_ + 20);
    SHA1(time, 16, sourceDigests_ + 40);
    SHA1(volume, 16, sourceDigests_ + 60);
    SHA1(sourceDigests_, 80, seedKey_);
    RC4_set_key(&rc4_, 20, seedKey_);
    for (int run = 0; run < 32; ++run) Run(sourceDigests_, 80);
  }

  // XORs the random bytes random[from..from+count-1] over field, unless the
  // random source fails.
  static void Mix(std::uint8_t* field, std::size_t from, std::size_t count) {
    if (samples.randomFails) return;
    for (std::size_t i = 0; i < count; ++i) field[i] ^= samples.random[from + i];
  }

  RC4_KEY rc4_{};
  std::uint8_t sourceDigests_[80] = {};
  std::uint8_t seedKey_[20] = {};
  std::uint32_t count_ = 0;
};

Bytes Draw(std::size_t length, std::uint8_t fill = 0) {
  Bytes buffer(length, fill);
  RandomFill(buffer.data(), static_cast<std::uint32_t>(length));
  return buffer;
}

Bytes PoolBytes() {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&randomPool);
  return Bytes(bytes, bytes + sizeof randomPool);
}

Bytes Rc4Bytes() {
  return Bytes(rc4State.s, rc4State.s + 256);
}

class RandomPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    samples = Samples{};
    gatherings = 0;
    platform::UseEntropySources(&fixedSources);
    RandomFill(nullptr, 0);
  }
  void TearDown() override {
    RandomFill(nullptr, 0);
    platform::UseEntropySources(nullptr);
  }

  ModelPool model_;
};

TEST_F(RandomPoolTest, MatchesIndependentConstruction) {
  EXPECT_EQ(Draw(16), model_.Fill(16));
  EXPECT_EQ(gatherings, 1);
  EXPECT_EQ(randomPool.bytesSinceSeed, 16u);
  EXPECT_EQ(Bytes(randomPool.seedKey, randomPool.seedKey + 20),
            Bytes(model_.seedKey(), model_.seedKey() + 20));
  EXPECT_EQ(Bytes(randomPool.sourceDigests, randomPool.sourceDigests + 80),
            Bytes(model_.sourceDigests(), model_.sourceDigests() + 80));

  for (std::size_t length : {1u, 16u, 80u, 1000u, 16u, 4096u, 255u})
    EXPECT_EQ(Draw(length), model_.Fill(length)) << "request of " << length;
  EXPECT_EQ(Rc4Bytes(), model_.permutation());
  EXPECT_EQ(gatherings, 1);
}

TEST_F(RandomPoolTest, OneSeedServes2048RequestsOf16Bytes) {
  for (int request = 1; request <= 2048; ++request) {
    ASSERT_EQ(Draw(16), model_.Fill(16)) << "request " << request;
    ASSERT_EQ(randomPool.bytesSinceSeed, (16u * request) % 32768) << "request " << request;
  }
  EXPECT_EQ(gatherings, 1);

  samples.tickCount += 1000;  // time has passed: the next seed differs
  EXPECT_EQ(Draw(16), model_.Fill(16));
  EXPECT_EQ(gatherings, 2);
  EXPECT_EQ(randomPool.bytesSinceSeed, 16u);
}

TEST_F(RandomPoolTest, RequestCrossingTheThresholdIsServedFromOneSeed) {
  EXPECT_EQ(Draw(40000), model_.Fill(40000));
  EXPECT_EQ(gatherings, 1);
  EXPECT_EQ(randomPool.bytesSinceSeed, 0u);

  EXPECT_EQ(Draw(16), model_.Fill(16));
  EXPECT_EQ(gatherings, 2);
}

TEST_F(RandomPoolTest, ResetWipesPoolAndRc4StateAndLeavesBufferAlone) {
  Draw(100);
  Bytes untouched = {1, 2, 3};
  RandomFill(untouched.data(), 0);
  EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
  RandomFill(nullptr, 0);
  EXPECT_EQ(PoolBytes(), Bytes(sizeof randomPool, 0));
  EXPECT_EQ(Rc4Bytes(), Bytes(256, 0));

  EXPECT_EQ(Draw(16), model_.Fill(16));  // gathers again, as after load
  EXPECT_EQ(gatherings, 2);
}

TEST_F(RandomPoolTest, OutputDependsOnPoolStateOnly) {
  Draw(16);
  const RandomPool pool = randomPool;
  const Rc4State rc4 = rc4State;

  const Bytes fromZeros = Draw(64, 0x00);
  randomPool = pool;
  rc4State = rc4;
  EXPECT_EQ(Draw(64, 0xa5), fromZeros);

  // Two requests are two runs that each restart at i = j = 0, not one stream.
  randomPool = pool;
  rc4State = rc4;
  const Bytes first = Draw(16);
  const Bytes second = Draw(16);
  EXPECT_EQ(first, Bytes(fromZeros.begin(), fromZeros.begin() + 16));
  EXPECT_NE(second, Bytes(fromZeros.begin() + 16, fromZeros.begin() + 32));
}

// A reader that fails leaves the sample area's old bytes in the sample: zeros after
// a reset, the previous seed key's first 8 bytes at a re-seed, the time sample's
// year and month in place of the volume serial; the random bytes are mixed over
// them all the same. A random source that fails leaves the fields as the readers
// gave them.
TEST_F(RandomPoolTest, FailedSamplesKeepOldBytes) {
  struct Case {
    const char* name;
    bool cursorFails;
    bool volumeFails;
    bool randomFails;
    bool afterAnEarlierSeed;
  };
  const Case cases[] = {
      {"cursor, first seed", true, false, false, false},
      {"cursor, re-seed", true, false, false, true},
      {"volume, first seed", false, true, false, false},
      {"both, re-seed", true, true, false, true},
      {"random source, first seed", false, false, true, false},
      {"random source, re-seed", false, false, true, true},
      {"cursor and random source, re-seed", true, false, true, true},
      {"all three, first seed", true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandomFill(nullptr, 0);
    samples = Samples{};
    model_ = ModelPool{};
    if (c.afterAnEarlierSeed) {
      EXPECT_EQ(Draw(32768), model_.Fill(32768));
    }
    samples.cursorFails = c.cursorFails;
    samples.volumeFails = c.volumeFails;
    samples.randomFails = c.randomFails;
    samples.tickCount += 1;
    EXPECT_EQ(Draw(16), model_.Fill(16));
    EXPECT_EQ(Draw(16), model_.Fill(16));
  }
}

// With every sample fixed, the system's random bytes mixed over pointer position
// and volume serial still make each seed new.
TEST_F(RandomPoolTest, SystemRandomBytesMakeEverySeedNew) {
  platform::EntropySources sources = fixedSources;
  sources.readSystemRandom = platform::SystemEntropySources().readSystemRandom;
  platform::UseEntropySources(&sources);
  RandomFill(nullptr, 0);
  const Bytes first = Draw(16);
  RandomFill(nullptr, 0);
  const Bytes second = Draw(16);
  RandomFill(nullptr, 0);
  EXPECT_NE(first, second);
}

// After fork() the child holds a copy of the parent's pool. It must not hand out
// the bytes the parent will draw next.
TEST(RandomPoolFork, ChildGathersItsOwnSeed) {
  platform::UseEntropySources(nullptr);
  RandomFill(nullptr, 0);
  Draw(16);

  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Bytes bytes = Draw(16);
    const bool sent = write(channel[1], bytes.data(), bytes.size()) == 16;
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  const Bytes parentNext = Draw(16);
  Bytes childFirst(16);
  EXPECT_EQ(read(channel[0], childFirst.data(), childFirst.size()), 16);
  close(channel[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_NE(childFirst, parentNext);
  EXPECT_EQ(randomPool.bytesSinceSeed, 32u);  // the parent kept its seed
  RandomFill(nullptr, 0);
}

}  // namespace
}  // namespace velmora
