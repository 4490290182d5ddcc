// Key pairs, signatures and verifications per second through the shared
// library, called as any host calls it. Builds for Linux and Windows alike (no Google Benchmark, no
// OpenSSL), so bench/wine_rates.sh can set the Windows DLLs under wine beside the native library in
// one run. Each figure is the median of five half-second rounds.
//
// Usage: velmora_rate [label]   prints "label keygen/s sign/s verify/s"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "lib/velmora.h"

namespace {

constexpr char kMessage[] = "A 64-byte message: long enough to be a realistic small payload.";
constexpr std::uint32_t kMessageLength = 64;
constexpr int kRounds = 5;
constexpr auto kRoundTime = std::chrono::milliseconds(500);

char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
char signature[VELMORA_SIGNATURE_BUFFER];

// Calls per second of `call`, the median of kRounds rounds; 0 if a call fails.
template <typename Call>
double Rate(Call call) {
  double rates[kRounds];
  for (double& rate : rates) {
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    long calls = 0;
    do {
      if (!call()) return 0;
      ++calls;
      now = std::chrono::steady_clock::now();
    } while (now - start < kRoundTime);
    rate = calls / std::chrono::duration<double>(now - start).count();
  }
  std::sort(rates, rates + kRounds);
  return rates[kRounds / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double keygen = Rate([] { return ECDSA_Keygen(publicKey, privateKey) == 1; });
  if (keygen == 0) return 1;
  const double sign =
      Rate([] { return ECDSA_Sign(privateKey, kMessage, kMessageLength, signature) == 1; });
  const double verify =
      Rate([] { return ECDSA_Verify(publicKey, kMessage, kMessageLength, signature) == 1; });
  std::printf("%-8s %10.0f %10.0f %10.0f\n", argc > 1 ? argv[1] : "velmora", keygen, sign, verify);
  return keygen > 0 && sign > 0 && verify > 0 ? 0 : 1;
}
