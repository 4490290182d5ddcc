// Sha1Digest against OpenSSL's SHA-1 on the same buffers, one-shot at each size.

#include <benchmark/benchmark.h>
#include <openssl/sha.h>

#include <cstdint>
#include <vector>

#include "primitives/sha1.h"

namespace {

// Fills the buffer with the low 8 bits of i*167+13, so both benchmarks hash the same varied bytes;
// for example, i=1 gives 180 and i=2 gives 347 mod 256 = 91.
std::vector<std::uint8_t> Message(std::size_t length) {
  std::vector<std::uint8_t> message(length);
  for (std::size_t i = 0; i < length; ++i) message[i] = static_cast<std::uint8_t>(i * 167 + 13);
  return message;
}

void BM_Sha1Digest(benchmark::State& state) {
  const auto message = Message(static_cast<std::size_t>(state.range(0)));
  std::uint8_t digest[20];
  for (auto _ : state) {
    velmora::Sha1Digest(digest, static_cast<std::uint32_t>(message.size()), message.data());
    // DoNotOptimize and ClobberMemory keep the compiler from dropping a hash whose digest is never
    // read.
    benchmark::DoNotOptimize(digest);
    benchmark::ClobberMemory();
  }
  // Iterations times message size, so the report gives throughput that compares across sizes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_OpenSslSha1(benchmark::State& state) {
  const auto message = Message(static_cast<std::size_t>(state.range(0)));
  unsigned char digest[20];
  for (auto _ : state) {
    SHA1(message.data(), message.size(), digest);
    benchmark::DoNotOptimize(digest);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

constexpr std::int64_t kSizes[] = {64, 1 << 10, 8 << 10, 1 << 20};

// Registers one run per entry of kSizes, shared by both benchmarks through Apply.
void Sizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t size : kSizes) b->Arg(size);
}

BENCHMARK(BM_Sha1Digest)->Apply(Sizes);
BENCHMARK(BM_OpenSslSha1)->Apply(Sizes);

}  // namespace
