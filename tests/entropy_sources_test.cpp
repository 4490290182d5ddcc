// The system's own entropy sources: layouts a reader can check against the
// standard library's clocks, and fresh kernel bytes on every read.
#include "platform/entropy_sources.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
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

// Pointer position and volume serial stand in for 12 bytes of the kernel's random
// source, fresh on every read.
TEST(EntropySources, CursorAndVolumeAreKernelRandomBytes) {
  const EntropySources& sources = ActiveEntropySources();
  std::set<std::array<std::uint8_t, 8>> positions;
  std::set<std::array<std::uint8_t, 4>> serials;
  for (int read = 0; read < 64; ++read) {
    std::array<std::uint8_t, 8> position{};
    std::array<std::uint8_t, 4> serial{};
    sources.readCursorPosition(position);
    sources.readVolumeSerial(serial);
    positions.insert(position);
    serials.insert(serial);
  }
  EXPECT_EQ(positions.size(), 64u);
  EXPECT_GE(serials.size(), 63u);  // 32 bits: a repeat among 64 has odds of about 2^-21
}

}  // namespace
}  // namespace velmora::platform
