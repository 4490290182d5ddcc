// The three exports of libvelmora.so beside OpenSSL's ECDSA on secp128r1, the
// standard 128-bit curve nearest to ours, and libsodium's Ed25519. Every side
// hashes the same 64-byte message inside the timed loop (ours and libsodium's
// inside the call).

#include <benchmark/benchmark.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <cstdint>
#include <cstdlib>

#include "lib/velmora.h"

namespace {

// The literal is 63 characters plus its terminating NUL, so the 64 bytes hashed by every benchmark
// include that NUL.
constexpr char kMessage[] = "A 64-byte message: long enough to be a realistic small payload.";
constexpr std::uint32_t kMessageLength = 64;

// Each iteration draws a fresh key pair into the same buffers; DoNotOptimize keeps the writes to
// publicKey from being dropped.
void BM_VelmoraKeygen(benchmark::State& state) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  for (auto _ : state) {
    if (ECDSA_Keygen(publicKey, privateKey) != 1) state.SkipWithError("ECDSA_Keygen failed");
    benchmark::DoNotOptimize(publicKey);
  }
  // Items per second then reads directly as key pairs per second, comparable across all nine
  // benchmarks.
  state.SetItemsProcessed(state.iterations());
}

// The key pair is made once before the loop, so only signing is timed; every iteration signs the
// same message with the same key.
void BM_VelmoraSign(benchmark::State& state) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  ECDSA_Keygen(publicKey, privateKey);
  for (auto _ : state) {
    if (ECDSA_Sign(privateKey, kMessage, kMessageLength, signature) != 1) {
      state.SkipWithError("ECDSA_Sign failed");
    }
    benchmark::DoNotOptimize(signature);
  }
  state.SetItemsProcessed(state.iterations());
}

// One signature is made before the loop and checked again on every iteration, so neither key
// generation nor signing enters the timing.
void BM_VelmoraVerify(benchmark::State& state) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  ECDSA_Keygen(publicKey, privateKey);
  ECDSA_Sign(privateKey, kMessage, kMessageLength, signature);
  for (auto _ : state) {
    if (ECDSA_Verify(publicKey, kMessage, kMessageLength, signature) != 1) {
      state.SkipWithError("ECDSA_Verify failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// The member initializer runs before the constructor body, so the secp128r1 key object exists
// before generate_key fills it; the destructor frees it when the benchmark returns.
struct OpenSslKey {
  EC_KEY* key = EC_KEY_new_by_curve_name(NID_secp128r1);
  OpenSslKey() { EC_KEY_generate_key(key); }
  ~OpenSslKey() { EC_KEY_free(key); }
};

// Each call replaces the key held in the same EC_KEY, so no allocation of the key object is timed.
void BM_OpenSslKeygen(benchmark::State& state) {
  OpenSslKey k;
  for (auto _ : state) {
    if (EC_KEY_generate_key(k.key) != 1) state.SkipWithError("EC_KEY_generate_key failed");
  }
  state.SetItemsProcessed(state.iterations());
}

// SHA1 runs inside the loop so OpenSSL pays for hashing as velmora does inside its call; each new
// ECDSA_SIG is freed in the same iteration.
void BM_OpenSslSign(benchmark::State& state) {
  OpenSslKey k;
  unsigned char digest[SHA_DIGEST_LENGTH];
  for (auto _ : state) {
    SHA1(reinterpret_cast<const unsigned char*>(kMessage), kMessageLength, digest);
    ECDSA_SIG* signature = ECDSA_do_sign(digest, sizeof digest, k.key);
    if (signature == nullptr) state.SkipWithError("ECDSA_do_sign failed");
    ECDSA_SIG_free(signature);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OpenSslVerify(benchmark::State& state) {
  OpenSslKey k;
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(kMessage), kMessageLength, digest);
  // The digest computed just above signs once; the loop recomputes it each time only to keep the
  // hash cost in the timing.
  ECDSA_SIG* signature = ECDSA_do_sign(digest, sizeof digest, k.key);
  for (auto _ : state) {
    SHA1(reinterpret_cast<const unsigned char*>(kMessage), kMessageLength, digest);
    if (ECDSA_do_verify(digest, sizeof digest, signature, k.key) != 1) {
      state.SkipWithError("ECDSA_do_verify failed");
    }
  }
  ECDSA_SIG_free(signature);
  state.SetItemsProcessed(state.iterations());
}

// sodium_init must succeed before any other libsodium call; with no way to continue, failure
// aborts the run.
struct SodiumKey {
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
  SodiumKey() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(publicKey, secretKey);
  }
};

// libsodium takes the message as unsigned bytes; this gives the same 64 bytes the other benchmarks
// use.
const auto* Message() {
  return reinterpret_cast<const unsigned char*>(kMessage);
}

void BM_SodiumEd25519Keygen(benchmark::State& state) {
  SodiumKey k;
  for (auto _ : state) {
    crypto_sign_keypair(k.publicKey, k.secretKey);
    benchmark::DoNotOptimize(k.publicKey);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SodiumEd25519Sign(benchmark::State& state) {
  SodiumKey k;
  unsigned char signature[crypto_sign_BYTES];
  for (auto _ : state) {
    // The nullptr is the optional output for the signature length, which is not needed here.
    crypto_sign_detached(signature, nullptr, Message(), kMessageLength, k.secretKey);
    benchmark::DoNotOptimize(signature);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SodiumEd25519Verify(benchmark::State& state) {
  SodiumKey k;
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, Message(), kMessageLength, k.secretKey);
  for (auto _ : state) {
    // libsodium reports success as 0, whereas the velmora and OpenSSL calls above report it as 1.
    if (crypto_sign_verify_detached(signature, Message(), kMessageLength, k.publicKey) != 0) {
      state.SkipWithError("crypto_sign_verify_detached failed");
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Registration is grouped by operation, so each operation's three libraries are listed next to one
// another in the output.
BENCHMARK(BM_VelmoraKeygen);
BENCHMARK(BM_OpenSslKeygen);
BENCHMARK(BM_SodiumEd25519Keygen);
BENCHMARK(BM_VelmoraSign);
BENCHMARK(BM_OpenSslSign);
BENCHMARK(BM_SodiumEd25519Sign);
BENCHMARK(BM_VelmoraVerify);
BENCHMARK(BM_OpenSslVerify);
BENCHMARK(BM_SodiumEd25519Verify);

}  // namespace
