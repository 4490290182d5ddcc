// Key generation and signing under valgrind's memcheck with every secret marked
// undefined: memcheck then reports each branch and each memory address that
// depends on one. Secret here: what the random pool samples (and so its seed key,
// its RC4 permutation and every byte it delivers, d of key generation included),
// the private key text given to signing, and so d and the nonce. Public: the
// process id (the pool compares it to notice a fork), the size the memory-status
// record gives itself, and what the library marks public with Declassify.
// RC4's table lookups at secret indices are inherent to the pool's cipher and
// are suppressed by name (constant_time_check.supp); nothing else is.
//
// Where the multiplications have a MULX form, the calls run once on each form.
//
// Run by CTest as `valgrind --error-exitcode=... constant_time_check`; on its own
// it just runs. Exit status 0 when every call did its work.

#include <valgrind/memcheck.h>

#include <cstdint>
#include <cstdio>
#include <span>

#include "lib/field/kernel_choice.h"
#include "lib/velmora.h"
#include "platform/entropy_sources.h"
#include "primitives/cpu_features.h"

namespace {

using velmora::platform::EntropySources;

const EntropySources* systemSources = nullptr;

template <std::size_t N>
void Undefined(std::span<std::uint8_t, N> bytes) {
  VALGRIND_MAKE_MEM_UNDEFINED(bytes.data(), N);
}

template <typename T>
T Undefined(T value) {
  VALGRIND_MAKE_MEM_UNDEFINED(&value, sizeof value);
  return value;
}

// The system's own samples, marked secret as they are taken.
const EntropySources kSecretSources{
    .readMemoryStatus =
        [](std::span<std::uint8_t, 32> record) {
          systemSources->readMemoryStatus(record);
          Undefined(record.subspan<4>());  // the first field, the size, is public
        },
    .readCursorPosition =
        [](std::span<std::uint8_t, 8> position) {
          systemSources->readCursorPosition(position);
          Undefined(position);
        },
    .currentProcessId = [] { return systemSources->currentProcessId(); },
    .currentThreadId = [] { return Undefined(systemSources->currentThreadId()); },
    .readLocalTime =
        [](std::span<std::uint8_t, 16> time) {
          systemSources->readLocalTime(time);
          Undefined(time);
        },
    .readVolumeSerial =
        [](std::span<std::uint8_t, 4> serial) {
          systemSources->readVolumeSerial(serial);
          Undefined(serial);
        },
    .tickCount = [] { return Undefined(systemSources->tickCount()); },
    .timeStampCounter = [] { return Undefined(systemSources->timeStampCounter()); },
    .readSystemRandom =
        [](std::span<std::uint8_t> bytes) {
          const bool delivered = systemSources->readSystemRandom(bytes);
          VALGRIND_MAKE_MEM_UNDEFINED(bytes.data(), bytes.size());
          return delivered;
        },
};

bool Fail(const char* what) {
  std::fprintf(stderr, "constant_time_check: %s\n", what);
  return false;
}

bool Run() {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  const char message[] = "constant time";
  for (int round = 0; round < 2; ++round) {
    if (ECDSA_Keygen(publicKey, privateKey) != 1) return Fail("ECDSA_Keygen failed");
    // Derived from the secret samples, so memcheck holds both texts undefined.
    // The public key is public; the private key text stays secret, but for
    // its end, whose place every host knows.
    VALGRIND_MAKE_MEM_DEFINED(publicKey, sizeof publicKey);
    VALGRIND_MAKE_MEM_UNDEFINED(privateKey, 24);
    VALGRIND_MAKE_MEM_DEFINED(privateKey + 24, 1);
    // The first signature gathers a seed (the keygen wiped the pool), the
    // others draw from it.
    for (int i = 0; i < 3; ++i) {
      if (ECDSA_Sign(privateKey, message, sizeof message - 1, signature) != 1) {
        return Fail("ECDSA_Sign failed");
      }
      VALGRIND_MAKE_MEM_DEFINED(signature, sizeof signature);
      if (ECDSA_Verify(publicKey, message, sizeof message - 1, signature) != 1) {
        return Fail("a signature did not verify");
      }
    }
  }
  return true;
}

}  // namespace

int main() {
  systemSources = &velmora::platform::ActiveEntropySources();
  velmora::platform::UseEntropySources(&kSecretSources);
  bool ok = Run();
  if (velmora::KernelUsesMulx()) {
    velmora::CpuFeaturesHide(velmora::kCpuBmi2);
    ok = Run() && ok;
    velmora::CpuFeaturesHide(0);
  }
  velmora::platform::UseEntropySources(nullptr);
  return ok ? 0 : 1;
}
