#pragma once

#include <cstdint>
#include <span>

namespace velmora::platform {

// The system values the random pool samples, one reader each. Multi-byte values
// written into a span are little-endian. A reader that cannot get its value
// writes nothing, so the bytes keep whatever they held; only readCursorPosition
// and readVolumeSerial can fail that way. None allocates; each may make a
// system call.
struct EntropySources {
  // The 32-byte memory-status record: eight 32-bit fields, the first always 32
  // (the record's size, which the pool hashes by), the other seven memory figures.
  void (*readMemoryStatus)(std::span<std::uint8_t, 32> record);
  // Pointer x and y, signed 32-bit each; zeros where the system has no pointer.
  void (*readCursorPosition)(std::span<std::uint8_t, 8> position);
  std::uint32_t (*currentProcessId)();
  std::uint32_t (*currentThreadId)();
  // Local time as eight 16-bit fields: year, month (1-12), day of week (0 = Sunday),
  // day, hour, minute, second, milliseconds.
  void (*readLocalTime)(std::span<std::uint8_t, 16> time);
  // Serial number of the current directory's volume; zero where volumes have none.
  void (*readVolumeSerial)(std::span<std::uint8_t, 4> serial);
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  std::uint32_t (*tickCount)();
  std::uint64_t (*timeStampCounter)();
  // Fills all of `bytes` from the system's cryptographic random source and
  // returns true, or returns false when it cannot deliver them all.
  bool (*readSystemRandom)(std::span<std::uint8_t> bytes);
};

// The readers of this system (posix/ or win32/).
const EntropySources& SystemEntropySources();

// The sources the pool reads: the system's own, unless a test installed others.
const EntropySources& ActiveEntropySources();

// Test seam: makes `sources` (which must outlive its use) the active table, or
// restores the system's own when null. Only tests call this; it is not exported
// from the shared library.
void UseEntropySources(const EntropySources* sources);

// The pointer position and the volume serial as the pool takes them: what the
// active readers report, with as many fresh bytes of the active random source
// XORed over them, so every seed holds 96 bits that no observer of the system
// state can guess. The 12 random bytes of one seed come in one request (a
// system call costs about as much as the rest of the sampling together), made
// when the masks are built; the destructor wipes what is left of them. When the
// random source fails, the fields hold what the readers left there.
class SampleMasks {
 public:
  SampleMasks();
  ~SampleMasks();
  SampleMasks(const SampleMasks&) = delete;
  SampleMasks& operator=(const SampleMasks&) = delete;

  void SampleCursorPosition(std::span<std::uint8_t, 8> position);
  void SampleVolumeSerial(std::span<std::uint8_t, 4> serial);

 private:
  std::uint8_t bytes_[12];  // 0..7 for the position, 8..11 for the serial
  bool drawn_;
};

}  // namespace velmora::platform
