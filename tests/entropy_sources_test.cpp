// The system's own entropy sources: layouts a reader can check against the
// standard library's clocks or the system's own calls, fresh random bytes on
// every read, and those bytes mixed over pointer position and volume serial.
#include "platform/entropy_sources.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>

namespace velmora::platform {
namespace {

std::uint32_t Field32(const std::uint8_t* bytes, int index) {
  const std::uint8_t* b = bytes + 4 * index;
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

int Field16(const std::uint8_t* bytes, int index) {
  return bytes[2 * index] | bytes[2 * index + 1] << 8;
}

TEST(EntropySources, MemoryStatusRecord) {
  std::array<std::uint8_t, 32> record{};
  ActiveEntropySources().readMemoryStatus(record);
  EXPECT_EQ(Field32(record.data(), 0), 32u);   // the size the pool hashes by
  EXPECT_LE(Field32(record.data(), 1), 100u);  // load in percent
  EXPECT_NE(Field32(record.data(), 2), 0u);    // total memory
}

TEST(EntropySources, LocalTimeIsNow) {
  std::array<std::uint8_t, 16> time{};
  const std::time_t before = std::time(nullptr);
  ActiveEntropySources().readLocalTime(time);
  std::tm fields{};
  fields.tm_year = Field16(time.data(), 0) - 1900;
  fields.tm_mon = Field16(time.data(), 1) - 1;
  fields.tm_mday = Field16(time.data(), 3);
  fields.tm_hour = Field16(time.data(), 4);
  fields.tm_min = Field16(time.data(), 5);
  fields.tm_sec = Field16(time.data(), 6);
  fields.tm_isdst = -1;
  const std::time_t reported = std::mktime(&fields);
  EXPECT_LE(std::abs(reported - before), 2);
  EXPECT_EQ(Field16(time.data(), 2), fields.tm_wday);  // mktime recomputes the weekday
  EXPECT_LT(Field16(time.data(), 7), 1000);            // milliseconds
}

TEST(EntropySources, CountersAdvance) {
  const EntropySources& sources = ActiveEntropySources();
  const std::uint32_t tick = sources.tickCount();
  const std::uint64_t counter = sources.timeStampCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::uint32_t elapsed = sources.tickCount() - tick;
  EXPECT_GE(elapsed, 19u);
  EXPECT_LT(elapsed, 5000u);
  EXPECT_GT(sources.timeStampCounter(), counter);
  EXPECT_NE(sources.currentProcessId(), 0u);
  EXPECT_NE(sources.currentThreadId(), 0u);
}

#if !defined(_WIN32)
// The process id is asked of the system once and kept; a forked child, and its
// own child, report their own.
TEST(EntropySources, ProcessIdIsTheCallersAcrossForks) {
  const EntropySources& sources = SystemEntropySources();
  ASSERT_EQ(sources.currentProcessId(), static_cast<std::uint32_t>(getpid()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool childOk = sources.currentProcessId() == static_cast<std::uint32_t>(getpid());
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      _exit(sources.currentProcessId() == static_cast<std::uint32_t>(getpid()) ? 0 : 1);
    }
    int status = 0;
    const bool grandchildOk = grandchild > 0 && waitpid(grandchild, &status, 0) == grandchild &&
                              WIFEXITED(status) && WEXITSTATUS(status) == 0;
    _exit(childOk && grandchildOk ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(sources.currentProcessId(), static_cast<std::uint32_t>(getpid()));
}
#endif

// Where the system has no pointer and no volume serial, both read as zeros;
// where it has them, they are what the system's own calls report.
TEST(EntropySources, CursorAndVolumeAreTheSystemsOwn) {
  const EntropySources& sources = SystemEntropySources();
  std::array<std::uint8_t, 8> position;
  std::array<std::uint8_t, 4> serial;
  position.fill(0xee);
  serial.fill(0xee);
  sources.readCursorPosition(position);
  sources.readVolumeSerial(serial);
#if defined(_WIN32)
  POINT cursor;
  if (GetCursorPos(&cursor)) {
    EXPECT_EQ(static_cast<std::int32_t>(Field32(position.data(), 0)), cursor.x);
    EXPECT_EQ(static_cast<std::int32_t>(Field32(position.data(), 1)), cursor.y);
  } else {
    std::printf("GetCursorPos fails here: the position must keep its bytes\n");
    EXPECT_EQ(position,
              (std::array<std::uint8_t, 8>{0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee, 0xee}));
  }
  DWORD number = 0;
  if (GetVolumeInformationA(nullptr, nullptr, 0, &number, nullptr, nullptr, nullptr, 0)) {
    EXPECT_EQ(Field32(serial.data(), 0), number);
  } else {
    std::printf("GetVolumeInformationA fails here: the serial must keep its bytes\n");
    EXPECT_EQ(serial, (std::array<std::uint8_t, 4>{0xee, 0xee, 0xee, 0xee}));
  }
#else
  EXPECT_EQ(position, (std::array<std::uint8_t, 8>{}));
  EXPECT_EQ(serial, (std::array<std::uint8_t, 4>{}));
#endif
}

TEST(EntropySources, SystemRandomBytesAreFresh) {
  std::set<std::array<std::uint8_t, 12>> draws;
  for (int read = 0; read < 64; ++read) {
    std::array<std::uint8_t, 12> bytes{};
    ASSERT_TRUE(SystemEntropySources().readSystemRandom(bytes));
    draws.insert(bytes);
  }
  EXPECT_EQ(draws.size(), 64u);
}

// The samples the pool takes, from the system's own sources: fresh on every
// read, whatever the system reports for pointer and volume.
TEST(EntropySources, SamplesAreFreshOnEveryRead) {
  std::set<std::array<std::uint8_t, 8>> positions;
  std::set<std::array<std::uint8_t, 4>> serials;
  for (int read = 0; read < 64; ++read) {
    std::array<std::uint8_t, 8> position{};
    std::array<std::uint8_t, 4> serial{};
    SampleMasks masks;
    masks.SampleCursorPosition(position);
    masks.SampleVolumeSerial(serial);
    positions.insert(position);
    serials.insert(serial);
  }
  EXPECT_EQ(positions.size(), 64u);
  EXPECT_GE(serials.size(), 63u);  // 32 bits: a repeat among 64 has odds of about 2^-21
}

// A table with fixed readers and a fixed random source: the samples are the
// readers' bytes XOR the random bytes (the first 8 over the position, the next
// 4 over the serial); a failing random source leaves the
// readers' bytes; a failing reader leaves the old bytes, mixed all the same.
struct Fixed {
  bool readersFail = false;
  bool randomFails = false;
  int randomReads = 0;
};
Fixed fixed;

EntropySources FixedSources() {
  EntropySources sources = SystemEntropySources();
  sources.readCursorPosition = [](std::span<std::uint8_t, 8> position) {
    if (fixed.readersFail) return;
    for (std::size_t i = 0; i < 8; ++i) position[i] = static_cast<std::uint8_t>(0x10 + i);
  };
  sources.readVolumeSerial = [](std::span<std::uint8_t, 4> serial) {
    if (fixed.readersFail) return;
    for (std::size_t i = 0; i < 4; ++i) serial[i] = static_cast<std::uint8_t>(0x20 + i);
  };
  sources.readSystemRandom = [](std::span<std::uint8_t> bytes) {
    ++fixed.randomReads;
    if (fixed.randomFails) {
      for (auto& b : bytes) b = 0x77;  // what a failing source left must not count
      return false;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xf0 + i);
    return true;
  };
  return sources;
}

TEST(EntropySources, RandomBytesMixedOverCursorAndVolume) {
  struct Case {
    const char* name;
    bool readersFail;
    bool randomFails;
    std::array<std::uint8_t, 8> position;
    std::array<std::uint8_t, 4> serial;
  };
  const Case cases[] = {
      {"both work",
       false,
       false,
       {0x10 ^ 0xf0, 0x11 ^ 0xf1, 0x12 ^ 0xf2, 0x13 ^ 0xf3, 0x14 ^ 0xf4, 0x15 ^ 0xf5, 0x16 ^ 0xf6,
        0x17 ^ 0xf7},
       {0x20 ^ 0xf8, 0x21 ^ 0xf9, 0x22 ^ 0xfa, 0x23 ^ 0xfb}},
      {"random source fails",
       false,
       true,
       {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17},
       {0x20, 0x21, 0x22, 0x23}},
      {"readers fail",
       true,
       false,
       {0xaa ^ 0xf0, 0xaa ^ 0xf1, 0xaa ^ 0xf2, 0xaa ^ 0xf3, 0xaa ^ 0xf4, 0xaa ^ 0xf5, 0xaa ^ 0xf6,
        0xaa ^ 0xf7},
       {0xaa ^ 0xf8, 0xaa ^ 0xf9, 0xaa ^ 0xfa, 0xaa ^ 0xfb}},
      {"all fail",
       true,
       true,
       {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa},
       {0xaa, 0xaa, 0xaa, 0xaa}},
  };
  const EntropySources sources = FixedSources();
  UseEntropySources(&sources);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixed = Fixed{c.readersFail, c.randomFails};
    std::array<std::uint8_t, 8> position;
    std::array<std::uint8_t, 4> serial;
    position.fill(0xaa);  // the sample area's old bytes
    serial.fill(0xaa);
    {
      SampleMasks masks;
      masks.SampleCursorPosition(position);
      masks.SampleVolumeSerial(serial);
    }
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(serial, c.serial);
    EXPECT_EQ(fixed.randomReads, 1);  // one request for both fields
  }
  UseEntropySources(nullptr);
}

}  // namespace
}  // namespace velmora::platform
