// How deep the exports' frames reach below the caller, and how deep their stack
// scrub reaches: the scrub must cover every byte the work wrote, and reach no
// more than 1 KiB beyond it, so that a call needs little more stack than its
// work does.
//
// The work is measured in this program, which links the library's code
// statically with a stand-in ScrubStack that does nothing; the scrub in
// libvelmora.so itself, loaded beside it. Both are the same objects, so their
// frames are the same size. Each call runs on stack painted with a pattern, and
// the deepest byte that no longer holds it is the depth the call reached.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/export/stack_scrub.h"
#include "lib/velmora.h"
#include "primitives/sha1_extensions.h"

// The stand-in: the exports of this program leave their work on the stack.
namespace velmora {
void ScrubStack() {}
}  // namespace velmora

namespace velmora::test {
namespace {

#if defined(__x86_64__)
#define VELMORA_READ_STACK_POINTER "mov %%rsp, %0"
#else
#define VELMORA_READ_STACK_POINTER "mov %%esp, %0"
#endif

constexpr std::size_t kPainted = 64 * 1024;
constexpr std::uint8_t kPaint = 0xa5;

struct Exports {
  decltype(&ECDSA_Keygen) keygen;
  decltype(&ECDSA_Sign) sign;
  decltype(&ECDSA_Verify) verify;
};

const Exports kStatic{ECDSA_Keygen, ECDSA_Sign, ECDSA_Verify};

const Exports& Shared() {
  static const Exports shared = [] {
    void* library = dlopen(VELMORA_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return Exports{};
    return Exports{reinterpret_cast<decltype(&ECDSA_Keygen)>(dlsym(library, "ECDSA_Keygen")),
                   reinterpret_cast<decltype(&ECDSA_Sign)>(dlsym(library, "ECDSA_Sign")),
                   reinterpret_cast<decltype(&ECDSA_Verify)>(dlsym(library, "ECDSA_Verify"))};
  }();
  return shared;
}

enum class Call { kKeygen, kSign, kSignLong, kVerify, kVerifyBadKey };
const char* Name(Call call) {
  switch (call) {
    case Call::kKeygen:
      return "ECDSA_Keygen";
    case Call::kSign:
      return "ECDSA_Sign, 16 bytes";
    case Call::kSignLong:
      return "ECDSA_Sign, 10000 bytes";
    case Call::kVerify:
      return "ECDSA_Verify";
    case Call::kVerifyBadKey:
      return "ECDSA_Verify, key off the curve";
  }
  return "?";
}

struct Texts {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  char longSignature[VELMORA_SIGNATURE_BUFFER];
  char badKey[VELMORA_PUBLIC_KEY_BUFFER];
  std::uint8_t message[10000];
};

std::int32_t Run(const Exports& e, Call call, Texts& t) {
  switch (call) {
    case Call::kKeygen:
      return e.keygen(t.publicKey, t.privateKey);
    case Call::kSign:
      return e.sign(t.privateKey, t.message, 16, t.signature);
    case Call::kSignLong:
      return e.sign(t.privateKey, t.message, sizeof t.message, t.longSignature);
    case Call::kVerify:
      return e.verify(t.publicKey, t.message, 16, t.signature);
    case Call::kVerifyBadKey:
      return e.verify(t.badKey, t.message, 16, t.signature) == 0;
  }
  return 0;
}

__attribute__((noinline)) void Paint() {
  volatile std::uint8_t area[kPainted];
  for (std::size_t i = 0; i < kPainted; ++i) area[i] = kPaint;
  __asm__ volatile("" : : "r"(area) : "memory");
}

struct Reach {
  std::size_t deepest;         // bytes below the call's stack pointer it wrote
  std::size_t deepestNonzero;  // of them, the deepest still holding other than 0
};

// Reads stack below the stack pointer, outside the sanitizer's view.
__attribute__((noinline, no_sanitize("address"))) Reach Scan(std::uintptr_t callPoint) {
  const volatile std::uint8_t* bottom =
      reinterpret_cast<const volatile std::uint8_t*>(callPoint - kPainted);
  Reach reach{0, 0};
  for (std::size_t i = 0; i < kPainted; ++i) {
    const std::uint8_t byte = bottom[i];
    if (byte == kPaint) continue;
    reach.deepest = std::max(reach.deepest, kPainted - i);
    if (byte != 0) reach.deepestNonzero = std::max(reach.deepestNonzero, kPainted - i);
  }
  return reach;
}

__attribute__((noinline)) Reach Measure(const Exports& e, Call call, Texts& t) {
  std::uintptr_t callPoint;
  __asm__ volatile(VELMORA_READ_STACK_POINTER : "=r"(callPoint));
  Paint();
  const std::int32_t result = Run(e, call, t);
  const Reach reach = Scan(callPoint);
  EXPECT_EQ(result, 1) << Name(call);
  return reach;
}

Texts& FreshTexts() {
  static Texts t{};
  for (std::size_t i = 0; i < sizeof t.message; ++i) t.message[i] = static_cast<std::uint8_t>(i);
  return t;
}

void SpoilKey(Texts& t) {
  std::memcpy(t.badKey, t.publicKey, sizeof t.badKey);
  t.badKey[5] = t.badKey[5] == 'A' ? 'B' : 'A';
}

constexpr Call kCalls[] = {Call::kKeygen, Call::kSign, Call::kSignLong, Call::kVerify,
                           Call::kVerifyBadKey};

// The work, with either SHA-1 compression. The process's first call is apart:
// the C library sets up its time zone then, once, deeper than any later call.
TEST(StackDepth, ScrubCoversTheWorkWithLessThan1KiBToSpare) {
  Texts& t = FreshTexts();
  const Reach first = Measure(kStatic, Call::kKeygen, t);
  std::printf("work of the first ECDSA_Keygen in the process: %zu bytes\n", first.deepest);
  std::size_t work = 0;
  for (int portable = 0; portable < 2; ++portable) {
    Sha1ForcePortable(portable != 0);
    for (Call call : kCalls) {
      if (call == Call::kVerifyBadKey) SpoilKey(t);
      const Reach reach = Measure(kStatic, call, t);
      std::printf("work of %s (%s SHA-1): %zu bytes\n", Name(call),
                  portable ? "portable" : "this processor's", reach.deepest);
      EXPECT_LE(reach.deepest, kStackScrubBytes) << Name(call) << " reaches below the scrub";
      work = std::max(work, reach.deepest);
    }
  }
  Sha1ForcePortable(false);
  std::printf("deepest work %zu bytes; scrub %zu bytes\n", work, kStackScrubBytes);
  EXPECT_LE(kStackScrubBytes, work + 1024) << "the scrub reaches over 1 KiB beyond the work";
}

// The library as a host loads it: after the call, nothing but zeros below the
// frames of the export and its epilogue, and nothing touched below what the
// call is said to need.
TEST(StackDepth, TheLibraryLeavesZerosAndStaysWithinItsNeed) {
  ASSERT_NE(Shared().keygen, nullptr) << dlerror();
  Texts& t = FreshTexts();
  ASSERT_EQ(Shared().keygen(t.publicKey, t.privateKey), 1);
  for (Call call : kCalls) {
    if (call == Call::kVerifyBadKey) SpoilKey(t);
    const Reach reach = Measure(Shared(), call, t);
    std::printf("%s in libvelmora.so: %zu bytes of stack, data left down to %zu\n", Name(call),
                reach.deepest, reach.deepestNonzero);
    EXPECT_LE(reach.deepest, kExportStackBytes) << Name(call);
    EXPECT_LE(reach.deepestNonzero, kExportStackBytes - kStackScrubBytes) << Name(call);
  }
}

// A host's own stack with no guard page (a thread's from pthread_attr_setstack,
// a coroutine's): each call made with a few hundred bytes more than it needs
// left must work and leave the memory below alone.
struct CanaryRun {
  Texts* texts;
  std::size_t canaryBytes = 0;
  bool canaryIntact = false;
  std::int32_t results[3] = {};
};

constexpr std::size_t kThreadStack = 64 * 1024;
constexpr std::size_t kLeft = kExportStackBytes + 300;
constexpr std::uint8_t kCanary = 0x5c;

__attribute__((noinline)) void* CallNearTheBottom(void* argument) {
  auto* run = static_cast<CanaryRun*>(argument);
  std::uintptr_t stackPointer;
  __asm__ volatile(VELMORA_READ_STACK_POINTER : "=r"(stackPointer));
  auto* canary = reinterpret_cast<std::uint8_t*>(stackPointer - kLeft - run->canaryBytes);
  std::memset(canary, kCanary, run->canaryBytes);
  Texts& t = *run->texts;
  run->results[0] = Shared().keygen(t.publicKey, t.privateKey);
  run->results[1] = Shared().sign(t.privateKey, t.message, 16, t.signature);
  run->results[2] = Shared().verify(t.publicKey, t.message, 16, t.signature);
  run->canaryIntact =
      std::all_of(canary, canary + run->canaryBytes, [](std::uint8_t b) { return b == kCanary; });
  return nullptr;
}

TEST(StackDepth, ACallWithLittleStackLeftTouchesNothingBelow) {
  ASSERT_NE(Shared().keygen, nullptr) << dlerror();
  Texts& t = FreshTexts();
  // The first call of the process, with the C library's one-time setup, on the
  // main stack.
  ASSERT_EQ(Shared().keygen(t.publicKey, t.privateKey), 1);

  void* stack = mmap(nullptr, kThreadStack, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  ASSERT_NE(stack, MAP_FAILED);
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstack(&attributes, stack, kThreadStack), 0);
  // The thread's start and its function use the top; the canary fills the
  // rest below what the calls may use.
  CanaryRun run{&t};
  run.canaryBytes = kThreadStack / 2;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, CallNearTheBottom, &run), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  munmap(stack, kThreadStack);

  EXPECT_EQ(run.results[0], 1);
  EXPECT_EQ(run.results[1], 1);
  EXPECT_EQ(run.results[2], 1);
  EXPECT_TRUE(run.canaryIntact) << "a call with " << kLeft << " bytes of stack wrote below them";
}

}  // namespace
}  // namespace velmora::test
