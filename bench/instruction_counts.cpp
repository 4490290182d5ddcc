// Instructions per keygen, sign and verify of velmora, OpenSSL's ECDSA on
// secp128r1 and libsodium's Ed25519 (where the build found it), and per field
// product of velmora's kernel: load on the machine moves times but not these
// counts. Run under
//   valgrind --tool=callgrind --collect-atstart=no instruction_counts OPERATION COUNT
// or, for a 32-bit build where valgrind cannot run it, under qemu-i386 with
// bench/qemu_instruction_count.c as its plugin (bench/instruction_counts.sh and
// bench/i686_instruction_counts.sh run every operation and print the table).
// Only the COUNT timed calls are counted, after one warm-up call that takes the
// first-call costs (lazy binding, the random pool's first gathering) out.

#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/obj_mac.h>
#include <openssl/sha.h>
#include <valgrind/callgrind.h>
#if VELMORA_HAVE_SODIUM
#include <sodium.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "lib/field/fixed_field.h"
#include "lib/velmora.h"

namespace {

constexpr char kMessage[] = "A 64-byte message: long enough to be a realistic small payload.";
constexpr std::uint32_t kMessageLength = 64;
const auto* const kBytes = reinterpret_cast<const unsigned char*>(kMessage);

char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
char signature[VELMORA_SIGNATURE_BUFFER];
EC_KEY* openSslKey = nullptr;
ECDSA_SIG* openSslSignature = nullptr;
#if VELMORA_HAVE_SODIUM
unsigned char sodiumPublic[crypto_sign_PUBLICKEYBYTES];
unsigned char sodiumSecret[crypto_sign_SECRETKEYBYTES];
unsigned char sodiumSignature[crypto_sign_BYTES];
#endif

// Starts or stops the count: callgrind's toggle, and the mark that the qemu
// plugin looks for (an 8-byte no-op with a displacement of its own).
#define TOGGLE_COUNT()                                                                     \
  do {                                                                                     \
    CALLGRIND_TOGGLE_COLLECT;                                                              \
    __asm__ volatile(".byte 0x0f, 0x1f, 0x84, 0x00, 0x56, 0x4c, 0x4d, 0x54" ::: "memory"); \
  } while (0)

// The field products, kFieldProducts to a call, each on the last one's result
// (the table divides their counts by kFieldProducts).
constexpr int kFieldProducts = 100;
velmora::U128 fieldValue = {{0x9abcdef0u, 0x12345678u, 0x0fedcba9u, 0x87654321u}};

bool FieldMultiply() {
  using F = velmora::PrimeField;
  auto x = F::Load(fieldValue);
  const auto y = x;
  for (int i = 0; i < kFieldProducts; ++i) x = F::Multiply(x, y);
  F::Store(x, fieldValue);
  return true;
}

bool FieldSquare() {
  using F = velmora::PrimeField;
  auto x = F::Load(fieldValue);
  for (int i = 0; i < kFieldProducts; ++i) x = F::Square(x);
  F::Store(x, fieldValue);
  return true;
}

bool OpenSslSign() {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(kBytes, kMessageLength, digest);
  ECDSA_SIG_free(openSslSignature);
  openSslSignature = ECDSA_do_sign(digest, sizeof digest, openSslKey);
  return openSslSignature != nullptr;
}

bool OpenSslVerify() {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(kBytes, kMessageLength, digest);
  return ECDSA_do_verify(digest, sizeof digest, openSslSignature, openSslKey) == 1;
}

struct Operation {
  std::string_view name;
  std::function<bool()> call;
};

const Operation kOperations[] = {
    {"velmora_keygen", [] { return ECDSA_Keygen(publicKey, privateKey) == 1; }},
    {"velmora_sign",
     [] { return ECDSA_Sign(privateKey, kMessage, kMessageLength, signature) == 1; }},
    {"velmora_verify",
     [] { return ECDSA_Verify(publicKey, kMessage, kMessageLength, signature) == 1; }},
    {"openssl_keygen", [] { return EC_KEY_generate_key(openSslKey) == 1; }},
    {"openssl_sign", OpenSslSign},
    {"openssl_verify", OpenSslVerify},
    {"field_multiply", FieldMultiply},
    {"field_square", FieldSquare},
#if VELMORA_HAVE_SODIUM
    {"sodium_keygen", [] { return crypto_sign_keypair(sodiumPublic, sodiumSecret) == 0; }},
    {"sodium_sign",
     [] {
       return crypto_sign_detached(sodiumSignature, nullptr, kBytes, kMessageLength,
                                   sodiumSecret) == 0;
     }},
    {"sodium_verify",
     [] {
       return crypto_sign_verify_detached(sodiumSignature, kBytes, kMessageLength, sodiumPublic) ==
              0;
     }},
#endif
};

}  // namespace

int main(int argc, char** argv) {
  const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  const Operation* operation = nullptr;
  for (const Operation& o : kOperations) {
    if (argc == 3 && o.name == argv[1]) operation = &o;
  }
  if (operation == nullptr || count <= 0) {
    std::fprintf(stderr, "usage: instruction_counts OPERATION COUNT; OPERATION one of:");
    for (const Operation& o : kOperations)
      std::fprintf(stderr, " %.*s", int(o.name.size()), o.name.data());
    std::fprintf(stderr, "\n");
    return 2;
  }
#if VELMORA_HAVE_SODIUM
  if (sodium_init() < 0 || crypto_sign_keypair(sodiumPublic, sodiumSecret) != 0 ||
      crypto_sign_detached(sodiumSignature, nullptr, kBytes, kMessageLength, sodiumSecret) != 0) {
    return 1;
  }
#endif
  openSslKey = EC_KEY_new_by_curve_name(NID_secp128r1);
  if (openSslKey == nullptr || EC_KEY_generate_key(openSslKey) != 1 || !OpenSslSign()) return 1;
  if (ECDSA_Keygen(publicKey, privateKey) != 1 ||
      ECDSA_Sign(privateKey, kMessage, kMessageLength, signature) != 1) {
    return 1;
  }
  if (!operation->call()) return 1;  // warm-up
  bool ok = true;
  TOGGLE_COUNT();
  for (long i = 0; i < count; ++i) ok &= operation->call();
  TOGGLE_COUNT();
  ECDSA_SIG_free(openSslSignature);
  EC_KEY_free(openSslKey);
  if (!ok) std::fprintf(stderr, "instruction_counts: %s failed\n", argv[1]);
  return ok ? 0 : 1;
}
