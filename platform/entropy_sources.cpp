/*
 * Holds the system's table of entropy readers and a test override that every read looks up afresh,
 * and masks the pointer position and the volume serial with system random bytes. A SampleMasks
 * draws its 12 bytes once, when it is built, and hands each field its own slice of them.
 */
#include "platform/entropy_sources.h"

#include <cstddef>

#include "platform/system_calls.h"
#include "primitives/secure_wipe.h"

namespace velmora::platform {

namespace {

constexpr EntropySources systemSources = {
    .readMemoryStatus = os::ReadMemoryStatus,
    .readCursorPosition = os::ReadCursorPosition,
    .currentProcessId = os::CurrentProcessId,
    .currentThreadId = os::CurrentThreadId,
    .readLocalTime = os::ReadLocalTime,
    .readVolumeSerial = os::ReadVolumeSerial,
    .tickCount = os::TickCount,
    .timeStampCounter = os::TimeStampCounter,
    .readSystemRandom = os::ReadSystemRandom,
};

const EntropySources* activeSources = nullptr;  // null: the system's own

}  // namespace

const EntropySources& SystemEntropySources() {
  return systemSources;
}

const EntropySources& ActiveEntropySources() {
  // Looked up on every sample, so a table installed by UseEntropySources takes effect at the next
  // read.
  return activeSources != nullptr ? *activeSources : SystemEntropySources();
}

void UseEntropySources(const EntropySources* sources) {
  activeSources = sources;
}

SampleMasks::SampleMasks() {
  // One request fills all 12 mask bytes; when it fails, drawn_ stays false and both fields keep
  // the readers' values unmasked.
  drawn_ = ActiveEntropySources().readSystemRandom(std::span<std::uint8_t>(bytes_));
}

SampleMasks::~SampleMasks() {
  SecureWipe(bytes_);
}

void SampleMasks::SampleCursorPosition(std::span<std::uint8_t, 8> position) {
  ActiveEntropySources().readCursorPosition(position);
  if (drawn_) {
    // Bytes 0..7 go to the position and 8..11 to the serial, so no mask byte serves both fields.
    for (std::size_t i = 0; i < 8; ++i) position[i] ^= bytes_[i];
  }
}

void SampleMasks::SampleVolumeSerial(std::span<std::uint8_t, 4> serial) {
  ActiveEntropySources().readVolumeSerial(serial);
  if (drawn_) {
    for (std::size_t i = 0; i < 4; ++i) serial[i] ^= bytes_[8 + i];
  }
}

}  // namespace velmora::platform
