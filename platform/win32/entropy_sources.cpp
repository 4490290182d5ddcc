#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#include <intrin.h>

#include <cstddef>

#include "platform/system_calls.h"
#include "primitives/little_endian.h"

namespace velmora::platform::os {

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
  for (std::size_t i = 0; i < 8; ++i) StoreLittleEndian32(record.data() + 4 * i, fields[i]);
}

// Fails without a desktop to ask (a service, a locked workstation): then the
// position keeps the bytes it had.
void ReadCursorPosition(std::span<std::uint8_t, 8> position) {
  POINT cursor;
  if (!GetCursorPos(&cursor)) return;
  StoreLittleEndian32(position.data(), static_cast<std::uint32_t>(cursor.x));
  StoreLittleEndian32(position.data() + 4, static_cast<std::uint32_t>(cursor.y));
}

// The serial of the current directory's volume, and nothing else of it. When
// the volume cannot be asked, the bytes keep theirs.
void ReadVolumeSerial(std::span<std::uint8_t, 4> serial) {
  DWORD number;
  if (!GetVolumeInformationA(nullptr, nullptr, 0, &number, nullptr, nullptr, nullptr, 0)) return;
  StoreLittleEndian32(serial.data(), number);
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
  for (std::size_t i = 0; i < 8; ++i) StoreLittleEndian16(time.data() + 2 * i, fields[i]);
}

std::uint32_t TickCount() {
  return GetTickCount();
}

std::uint64_t TimeStampCounter() {
  return __rdtsc();
}

// The system's preferred generator, which needs no algorithm handle.
bool ReadSystemRandom(std::span<std::uint8_t> bytes) {
  return BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

}  // namespace velmora::platform::os
