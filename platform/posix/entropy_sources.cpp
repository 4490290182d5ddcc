#include <pthread.h>
#include <sys/random.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <ctime>

#include "platform/system_calls.h"
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "primitives/little_endian.h"

namespace velmora::platform::os {

// Byte counts keep their low 32 bits, where the figures change.
void ReadMemoryStatus(std::span<std::uint8_t, 32> record) {
  struct sysinfo info {};
  ::sysinfo(&info);  // cannot fail with a valid pointer; the figures stay 0 if it did
  const unsigned long long unit = info.mem_unit;
  // Never more free than total, even where an emulator cuts the figures to 32 bits.
  const unsigned long long used = info.totalram > info.freeram ? info.totalram - info.freeram : 0;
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
  for (std::size_t i = 0; i < 8; ++i) StoreLittleEndian32(record.data() + 4 * i, fields[i]);
}

// This machine has neither a pointer position nor a volume serial number: both
// read as zeros, so the random bytes mixed over them are the whole field.
void ReadCursorPosition(std::span<std::uint8_t, 8> position) {
  std::fill(position.begin(), position.end(), std::uint8_t{0});
}
void ReadVolumeSerial(std::span<std::uint8_t, 4> serial) {
  std::fill(serial.begin(), serial.end(), std::uint8_t{0});
}

namespace {

// The process id, asked of the system once per process: the pool compares it
// on every draw, and a system call there would be most of a signature's
// overhead. A fork handler forgets it in the child, which asks again. (A child
// made by a raw clone or _Fork runs no handlers, and keeps the parent's id.)
constinit std::atomic<std::uint32_t> knownProcessId{0};
constinit std::atomic<bool> mayKeepProcessId{false};
constinit pthread_once_t forgetInChildOnce = PTHREAD_ONCE_INIT;

void ForgetProcessId() {
  knownProcessId.store(0, std::memory_order_relaxed);
}

// pthread_atfork fails only without memory for the record; the id is then
// asked every time.
void RegisterForgetInChild() {
  mayKeepProcessId.store(pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0,
                         std::memory_order_relaxed);
}

}  // namespace

std::uint32_t CurrentProcessId() {
  std::uint32_t id = knownProcessId.load(std::memory_order_relaxed);
  if (id != 0) return id;
  pthread_once(&forgetInChildOnce, RegisterForgetInChild);
  id = static_cast<std::uint32_t>(::getpid());
  if (mayKeepProcessId.load(std::memory_order_relaxed)) {
    knownProcessId.store(id, std::memory_order_relaxed);
  }
  return id;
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
    StoreLittleEndian16(time.data() + 2 * i, static_cast<std::uint32_t>(fields[i]));
}

namespace {

std::uint64_t MonotonicNanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace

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

// The kernel's random source. Requests of up to 256 bytes are served whole once
// it is ready (an interrupted wait is retried); a kernel without it fails.
bool ReadSystemRandom(std::span<std::uint8_t> bytes) {
  ssize_t got;
  do {
    got = ::getrandom(bytes.data(), bytes.size(), 0);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(bytes.size());
}

}  // namespace velmora::platform::os
