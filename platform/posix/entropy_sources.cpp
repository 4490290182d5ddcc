#include "platform/entropy_sources.h"

#include <sys/random.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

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

// Fills `out` from the kernel's random source, or leaves it as it was when the
// kernel cannot deliver all of it.
template <std::size_t N>
void ReadKernelRandom(std::span<std::uint8_t, N> out) {
  std::uint8_t bytes[N];
  ssize_t got;
  do {
    got = ::getrandom(bytes, N, 0);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(N)) std::memcpy(out.data(), bytes, N);
  SecureWipe(bytes);
}

// Byte counts keep their low 32 bits, where the figures change.
void ReadMemoryStatus(std::span<std::uint8_t, 32> record) {
  struct sysinfo info {};
  ::sysinfo(&info);  // cannot fail with a valid pointer; the figures stay 0 if it did
  const unsigned long long unit = info.mem_unit;
  const unsigned long long used = info.totalram - info.freeram;
  const std::uint32_t fields[8] = {
      32,
      info.totalram != 0 ? static_cast<std::uint32_t>(used * 100 / info.totalram) : 0,
      static_cast<std::uint32_t>(info.totalram * unit),
      static_cast<std::uint32_t>(info.freeram * unit),
      static_cast<std::uint32_t>(info.totalswap * unit),
      static_cast<std::uint32_t>(info.freeswap * unit),
      static_cast<std::uint32_t>(info.bufferram * unit),
      static_cast<std::uint32_t>(info.sharedram * unit),
  };
  for (std::size_t i = 0; i < 8; ++i) Store32(record.data() + 4 * i, fields[i]);
}

// This machine has neither a pointer position nor a volume serial number. Their
// 12 bytes come from the kernel's random source instead, so that every seed holds
// 96 bits an observer of the system state cannot guess. Keep it that way whatever
// else these two readers come to report.
void ReadCursorPosition(std::span<std::uint8_t, 8> position) {
  ReadKernelRandom(position);
}
void ReadVolumeSerial(std::span<std::uint8_t, 4> serial) {
  ReadKernelRandom(serial);
}

std::uint32_t CurrentProcessId() {
  return static_cast<std::uint32_t>(::getpid());
}
std::uint32_t CurrentThreadId() {
  return static_cast<std::uint32_t>(::gettid());
}

void ReadLocalTime(std::span<std::uint8_t, 16> time) {
  timespec now{};
  std::tm local{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::localtime_r(&now.tv_sec, &local) == nullptr)
    return;
  const int fields[8] = {local.tm_year + 1900, local.tm_mon + 1,
                         local.tm_wday,        local.tm_mday,
                         local.tm_hour,        local.tm_min,
                         local.tm_sec,         static_cast<int>(now.tv_nsec / 1000000)};
  for (std::size_t i = 0; i < 8; ++i)
    Store16(time.data() + 2 * i, static_cast<std::uint32_t>(fields[i]));
}

std::uint64_t MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

std::uint32_t TickCount() {
  return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1000000);
}

std::uint64_t TimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return MonotonicNanoseconds();
#endif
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
