#include "platform/entropy_sources.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#include <intrin.h>

#include <cstddef>
#include <cstring>

#include "primitives/secure_wipe.h"

namespace velmora::platform {

namespace {

void Store16(std::uint8_t* to, std::uint32_t value) {
  to[0] = static_cast<std::uint8_t>(value);
  to[1] = static_cast<std::uint8_t>(value >> 8);
}

void Store32(std::uint8_t* to, std::uint32_t value) {
  Store16(to, value);
  Store16(to + 2, value >> 16);
}

// Fills `out` from the system's cryptographic random source, or leaves it as it
// was when the source cannot deliver.
template <std::size_t N>
void ReadSystemRandom(std::span<std::uint8_t, N> out) {
  std::uint8_t bytes[N];
  if (BCryptGenRandom(nullptr, bytes, N, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0)
    std::memcpy(out.data(), bytes, N);
  SecureWipe(bytes);
}

// MEMORYSTATUS is 32 bytes on 32-bit Windows; on 64-bit Windows its six byte
// counts are 64 bits wide (56 bytes). Either way the sample is eight 32-bit
// fields, the counts keeping their low halves (where they change), and the first
// field the sample's own size, 32.
void ReadMemoryStatus(std::span<std::uint8_t, 32> record) {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  const std::uint32_t fields[8] = {
      32,
      status.dwMemoryLoad,
      static_cast<std::uint32_t>(status.dwTotalPhys),
      static_cast<std::uint32_t>(status.dwAvailPhys),
      static_cast<std::uint32_t>(status.dwTotalPageFile),
      static_cast<std::uint32_t>(status.dwAvailPageFile),
      static_cast<std::uint32_t>(status.dwTotalVirtual),
      static_cast<std::uint32_t>(status.dwAvailVirtual),
  };
  for (std::size_t i = 0; i < 8; ++i) Store32(record.data() + 4 * i, fields[i]);
}

// The pointer position and the volume serial are easy to learn or guess from
// outside. Their 12 bytes come from the system's random source instead, so that
// every seed holds 96 bits an observer of the system state cannot guess. Keep it
// that way whatever else these two readers come to report.
void ReadCursorPosition(std::span<std::uint8_t, 8> position) {
  ReadSystemRandom(position);
}
void ReadVolumeSerial(std::span<std::uint8_t, 4> serial) {
  ReadSystemRandom(serial);
}

std::uint32_t CurrentProcessId() {
  return GetCurrentProcessId();
}
std::uint32_t CurrentThreadId() {
  return GetCurrentThreadId();
}

// SYSTEMTIME is exactly the sample: eight 16-bit fields in this order.
void ReadLocalTime(std::span<std::uint8_t, 16> time) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const WORD fields[8] = {now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                          now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
  for (std::size_t i = 0; i < 8; ++i) Store16(time.data() + 2 * i, fields[i]);
}

std::uint32_t TickCount() {
  return GetTickCount();
}

std::uint64_t TimeStampCounter() {
  return __rdtsc();
}

constexpr EntropySources systemSources = {
    .readMemoryStatus = ReadMemoryStatus,
    .readCursorPosition = ReadCursorPosition,
    .currentProcessId = CurrentProcessId,
    .currentThreadId = CurrentThreadId,
    .readLocalTime = ReadLocalTime,
    .readVolumeSerial = ReadVolumeSerial,
    .tickCount = TickCount,
    .timeStampCounter = TimeStampCounter,
};

const EntropySources* activeSources = &systemSources;

}  // namespace

const EntropySources& ActiveEntropySources() {
  return *activeSources;
}

void UseEntropySources(const EntropySources* sources) {
  activeSources = sources != nullptr ? sources : &systemSources;
}

}  // namespace velmora::platform
