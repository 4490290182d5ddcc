// Does signing time follow the nonce? Signs many messages with a known key,
// recovers each nonce as k = s^-1 (e + r d) mod n, and reports as counters the
// correlation of the signing time with the popcount and with the bit length
// of k, and the chi-square of each byte position of k over its 256 values
// (255 degrees of freedom: uniform bytes give about 255, with a standard
// deviation of about 23). A time that followed k would show in the first two;
// a biased nonce (as raw RC4 output was, in its second byte) in the third.
// The same correlations for the variable-time ScalarMultiplyVar(k, G) and for
// FixedBaseMultiply(k), on scalars of every weight and length, show that the
// method sees a leak where there is one. Figures, never a gate.

#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "lib/group/domain_parameters.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "lib/reference/scalar_multiply_var.h"
#include "lib/velmora.h"

namespace velmora {
namespace {

constexpr int kSignatures = 20000;
constexpr int kMultiplications = 5000;
constexpr char kMessage[] = "A 64-byte message: long enough to be a realistic small payload.";

// CPU time of this thread: on a shared machine, wall time mostly measures the
// other processes.
double ThreadNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double mx = 0, my = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    mx += x[i];
    my += y[i];
  }
  mx /= n;
  my /= n;
  double sxy = 0, sxx = 0, syy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxx == 0 || syy == 0 ? 0 : sxy / std::sqrt(sxx * syy);
}

// Nonces as 16 bytes, least significant first.
using Nonce = std::array<std::uint8_t, 16>;

double Popcount(const Nonce& k) {
  int bits = 0;
  for (std::uint8_t byte : k) bits += std::popcount(byte);
  return bits;
}

double BitLength(const Nonce& k) {
  for (int i = 15; i >= 0; --i) {
    if (k[i] != 0) return 8 * i + std::bit_width(k[i]);
  }
  return 0;
}

// Times and nonces in, counters out.
void Report(benchmark::State& state, const std::vector<double>& times,
            const std::vector<Nonce>& nonces, bool chiSquare) {
  std::vector<double> popcounts, lengths;
  for (const Nonce& k : nonces) {
    popcounts.push_back(Popcount(k));
    lengths.push_back(BitLength(k));
  }
  state.counters["r_popcount"] = Correlation(times, popcounts);
  state.counters["r_bitlength"] = Correlation(times, lengths);
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_ns"] = sorted[sorted.size() / 2];
  if (!chiSquare) return;
  const double expected = static_cast<double>(nonces.size()) / 256;
  double worst = 0;
  int worstByte = 0;
  for (int position = 0; position < 16; ++position) {
    std::array<int, 256> counts{};
    for (const Nonce& k : nonces) ++counts[k[position]];
    double chi = 0;
    for (int c : counts) chi += (c - expected) * (c - expected) / expected;
    if (position == 1) state.counters["chi2_byte1"] = chi;
    if (chi > worst) {
      worst = chi;
      worstByte = position;
    }
  }
  state.counters["chi2_max"] = worst;
  state.counters["chi2_max_byte"] = worstByte;
}

Nonce ToNonce(const BIGNUM* k) {
  Nonce bytes{};
  BN_bn2lebinpad(k, bytes.data(), 16);
  return bytes;
}

BIGNUM* FromText(const char* text, int offset) {
  unsigned char bytes[36] = {};
  EVP_DecodeBlock(bytes, reinterpret_cast<const unsigned char*>(text),
                  static_cast<int>(std::strlen(text)));
  return BN_lebin2bn(bytes + offset, 16, nullptr);
}

void BM_SignTimeAgainstNonce(benchmark::State& state) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  ECDSA_Keygen(publicKey, privateKey);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* n =
      BN_lebin2bn(reinterpret_cast<const unsigned char*>(kDomainParameters.n.limb), 16, nullptr);
  BIGNUM* d = FromText(privateKey, 0);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(kMessage), 64, digest);
  BIGNUM* e = BN_bin2bn(digest, sizeof digest, nullptr);
  BN_nnmod(e, e, n, ctx);
  BIGNUM* k = BN_new();
  std::vector<double> times;
  std::vector<Nonce> nonces;
  for (auto _ : state) {
    for (int i = 0; i < kSignatures; ++i) {
      const double start = ThreadNanoseconds();
      ECDSA_Sign(privateKey, kMessage, 64, signature);
      times.push_back(ThreadNanoseconds() - start);
      BIGNUM* r = FromText(signature, 0);
      BIGNUM* s = FromText(signature, 16);
      BN_mod_mul(k, r, d, n, ctx);  // k = s^-1 (e + r d)
      BN_mod_add(k, k, e, n, ctx);
      BN_mod_inverse(s, s, n, ctx);
      BN_mod_mul(k, k, s, n, ctx);
      nonces.push_back(ToNonce(k));
      BN_free(r);
      BN_free(s);
    }
  }
  Report(state, times, nonces, true);
  BN_free(k);
  BN_free(e);
  BN_free(d);
  BN_free(n);
  BN_CTX_free(ctx);
}
BENCHMARK(BM_SignTimeAgainstNonce)->Iterations(1)->Unit(benchmark::kMillisecond);

template <typename Multiply>
void TimeMultiplications(benchmark::State& state, Multiply multiply) {
  std::mt19937_64 random(1);
  std::vector<double> times;
  std::vector<Nonce> scalars;
  CurvePoint out{};
  SelectFieldModulus();
  for (auto _ : state) {
    for (int i = 0; i < kMultiplications; ++i) {
      // Scalars of every weight and length, so a time that follows either shows
      // plainly even on a noisy machine: bits set with a random density, then
      // shifted right by up to 96 places.
      const double density = std::uniform_real_distribution<double>(0, 1)(random);
      U128 k{};
      for (int bit = 0; bit < 128; ++bit) {
        if (std::uniform_real_distribution<double>(0, 1)(random) < density) {
          k.limb[bit / 32] |= 1u << (bit % 32);
        }
      }
      for (int shift = static_cast<int>(random() % 97); shift > 0; --shift) U128ShiftRight(k);
      const double start = ThreadNanoseconds();
      multiply(k, out);
      benchmark::DoNotOptimize(out);
      times.push_back(ThreadNanoseconds() - start);
      Nonce bytes;
      std::memcpy(bytes.data(), k.limb, 16);
      scalars.push_back(bytes);
    }
  }
  Report(state, times, scalars, false);
}

void BM_ScalarMultiplyTimeAgainstScalar(benchmark::State& state) {
  TimeMultiplications(state, [](const U128& k, CurvePoint& out) {
    ScalarMultiplyVar(k, kDomainParameters.G, out);
  });
}
BENCHMARK(BM_ScalarMultiplyTimeAgainstScalar)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FixedBaseMultiplyTimeAgainstScalar(benchmark::State& state) {
  TimeMultiplications(state, [](const U128& k, CurvePoint& out) { FixedBaseMultiply(k, out); });
}
BENCHMARK(BM_FixedBaseMultiplyTimeAgainstScalar)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
