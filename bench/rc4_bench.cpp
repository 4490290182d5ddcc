// Rc4SetKey + Rc4Crypt beside OpenSSL's RC4_set_key + RC4, keyed anew in every
// iteration: 512-byte runs under the random pool's 20-byte key, and 128 KiB
// streams under a 16-byte key as rc4vectors draws them.

#define OPENSSL_SUPPRESS_DEPRECATED  // RC4_KEY and RC4() are OpenSSL's direct RC4
#include <benchmark/benchmark.h>
#include <openssl/rc4.h>

#include <cstdint>
#include <vector>

#include "primitives/rc4.h"

namespace {

constexpr std::uint8_t kKey[20] = {0x3c, 0x91, 0x5e, 0x07, 0xa2, 0x6b, 0xd4, 0x18, 0xf0, 0x49,
                                   0x83, 0x2d, 0xbe, 0x65, 0x1a, 0xc7, 0x74, 0x0e, 0x9f, 0x52};

// The pool's key length for 512-byte runs, rc4vectors' for the long stream.
std::uint32_t KeyLength(std::int64_t size) {
  return size <= 512 ? 20 : 16;
}

void BM_Rc4(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)));
  const std::uint32_t keyLength = KeyLength(state.range(0));
  for (auto _ : state) {
    velmora::Rc4SetKey(kKey, keyLength);
    velmora::Rc4Crypt(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  velmora::Rc4Wipe();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_OpenSslRc4(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)));
  const int keyLength = static_cast<int>(KeyLength(state.range(0)));
  RC4_KEY key;
  for (auto _ : state) {
    RC4_set_key(&key, keyLength, kKey);
    RC4(&key, buffer.size(), buffer.data(), buffer.data());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Rc4)->Arg(512)->Arg(128 << 10);
BENCHMARK(BM_OpenSslRc4)->Arg(512)->Arg(128 << 10);

}  // namespace
