#include "lib/random/random_pool.h"

#include <algorithm>
#include <span>

#include "platform/entropy_sources.h"
#include "primitives/declassify.h"
#include "primitives/little_endian.h"
#include "primitives/rc4.h"
#include "primitives/secure_wipe.h"
#include "primitives/sha1.h"

namespace velmora {

namespace {

constexpr std::uint32_t kReseedThreshold = 32768;
constexpr int kDiscardRuns = 32;

// Samples the system into randomPool, condenses the samples into seedKey and
// keys rc4State with it, then runs the permutation on past its first outputs.
// Samples a reader cannot take keep the sample area's old bytes. Records the
// sampling process, processId, in seedProcessId; leaves bytesSinceSeed alone.
// Every value it handles stays in the pool or rc4State, but for the random masks,
// which wipe themselves, and the time-stamp counter, which is copied into the
// sample and needs no wipe of its own.
void GatherEntropy(std::uint32_t processId) {
  const platform::EntropySources& sources = platform::ActiveEntropySources();
  RandomPool& pool = randomPool;
  std::uint8_t* const digests = pool.sourceDigests;
  std::uint8_t* const sample = pool.seedKey;  // its first 16 bytes

  // Memory status, hashed by the size the record gives itself; its digest lands
  // over the record's start.
  sources.readMemoryStatus(std::span<std::uint8_t, 32>(digests, 32));
  Sha1Digest(digests, LoadLittleEndian32(digests), digests);

  platform::SampleMasks masks;
  masks.SampleCursorPosition(std::span<std::uint8_t, 8>(sample, 8));
  pool.seedProcessId = processId;
  StoreLittleEndian32(sample + 8, pool.seedProcessId);
  StoreLittleEndian32(sample + 12, sources.currentThreadId());
  Sha1Digest(digests + 20, 16, sample);

  sources.readLocalTime(std::span<std::uint8_t, 16>(sample, 16));
  Sha1Digest(digests + 40, 16, sample);

  // If the serial cannot be read, bytes 0..3 keep the time sample's year and month
  // (under the random bytes mixed over them).
  masks.SampleVolumeSerial(std::span<std::uint8_t, 4>(sample, 4));
  StoreLittleEndian32(sample + 4, sources.tickCount());
  const std::uint64_t counter = sources.timeStampCounter();
  StoreLittleEndian32(sample + 8, static_cast<std::uint32_t>(counter));
  StoreLittleEndian32(sample + 12, static_cast<std::uint32_t>(counter >> 32));
  Sha1Digest(digests + 60, 16, sample);

  Sha1Digest(pool.seedKey, sizeof pool.sourceDigests, digests);
  Rc4SetKey(pool.seedKey, sizeof pool.seedKey);
  Classify(&rc4State, sizeof rc4State);  // as secret as the key it came from
  // Each run restarts at i = j = 0 over the permutation the previous one left.
  for (int run = 0; run < kDiscardRuns; ++run) Rc4Crypt(digests, sizeof pool.sourceDigests);
}

}  // namespace

void RandomFill(std::uint8_t* buffer, std::uint32_t length) {
  RandomPool& pool = randomPool;
  if (length == 0) {
    SecureWipe(pool);
    Rc4Wipe();
    return;
  }
  // A forked child holds a copy of its parent's pool; drawing from it would repeat
  // the parent's bytes (and so its nonces), so the child starts a seed of its own.
  const std::uint32_t processId = platform::ActiveEntropySources().currentProcessId();
  if (pool.seedProcessId != processId) pool.bytesSinceSeed = 0;
  if (pool.bytesSinceSeed == 0) GatherEntropy(processId);

  std::fill_n(buffer, length, std::uint8_t{0});
  Rc4Crypt(buffer, length);

  // Tested after delivery: a request that reaches the threshold is served whole
  // from the current seed, and the next one gathers.
  const std::uint32_t count = pool.bytesSinceSeed + length;
  pool.bytesSinceSeed = count >= kReseedThreshold ? 0 : count;
}

}  // namespace velmora
