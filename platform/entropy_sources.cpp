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

template <std::size_t N>
void MixSystemRandom(std::span<std::uint8_t, N> field) {
  std::uint8_t random[N];
  if (ActiveEntropySources().readSystemRandom(std::span<std::uint8_t>(random))) {
    for (std::size_t i = 0; i < N; ++i) field[i] ^= random[i];
  }
  SecureWipe(random);
}

}  // namespace

const EntropySources& SystemEntropySources() {
  return systemSources;
}

const EntropySources& ActiveEntropySources() {
  return activeSources != nullptr ? *activeSources : SystemEntropySources();
}

void UseEntropySources(const EntropySources* sources) {
  activeSources = sources;
}

void SampleCursorPosition(std::span<std::uint8_t, 8> position) {
  ActiveEntropySources().readCursorPosition(position);
  MixSystemRandom(position);
}

void SampleVolumeSerial(std::span<std::uint8_t, 4> serial) {
  ActiveEntropySources().readVolumeSerial(serial);
  MixSystemRandom(serial);
}

}  // namespace velmora::platform
