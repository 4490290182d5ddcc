// What the exports leave behind: after ECDSA_Keygen and ECDSA_Sign, no 32-bit
// limb of the private key d, of the nonce k or of its inverse may be left in the
// registers the caller does not expect preserved, in the stack the exports used
// or in libvelmora.so's writable data. k is
// recovered from the signature with the known key, k = s^-1 (e + d r) mod n, so
// the test holds however signing comes by k.
//
// The exports run below a 64 KiB frame, in stack that was zeroed first; the test
// then copies what lies there before its own calls could reach so far down.

#include <gtest/gtest.h>
#include <link.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "lib/velmora.h"
#include "tests/bignum.h"
#include "tests/bignum_reference.h"
#include "tests/register_capture.h"

namespace velmora::test {
namespace {

constexpr std::size_t kDepth = 64 * 1024;    // the frame the calls run below
constexpr std::size_t kScanned = 48 * 1024;  // how far below it they may reach

// A region of memory copied for the search, with where it came from.
struct Region {
  std::string name;
  std::uintptr_t start = 0;
  std::vector<std::uint8_t> bytes;
};

// Values the caller keeps in the callee-saved registers across each call.
constexpr std::uint64_t kCalleeSaved[6] = {0x5b5b5b5b00000001, 0x5b5b5b5b00000002,
                                           0x5b5b5b5b00000003, 0x5b5b5b5b00000004,
                                           0x5b5b5b5b00000005, 0x5b5b5b5b00000006};

// What the caller puts in the registers it does not expect preserved before each
// call: the exports must return with them zero, so the marker may not survive either.
constexpr std::uint8_t kScratchMarker = 0xa5;

// Calls `function` and keeps its registers as they were when it returned. The
// callee-saved ones must hold the caller's values again.
std::int32_t CallAndKeepRegisters(const void* function, const std::uint64_t (&arguments)[4],
                                  Region& registers) {
  registers.name = "registers";
#if VELMORA_REGISTER_CAPTURE
  RegisterCapture capture{};
  constexpr std::size_t kSaved = std::size(capture.calleeSavedIn);
  using Register = std::remove_all_extents_t<decltype(RegisterCapture::calleeSavedIn)>;
  for (std::size_t i = 0; i < kSaved; ++i) {
    // Folded, so that each 32-bit value keeps its marker bits too.
    capture.calleeSavedIn[i] = static_cast<Register>(kCalleeSaved[i] ^ (kCalleeSaved[i] >> 32));
  }
  std::memset(capture.scratch, kScratchMarker, sizeof capture.scratch);
  for (auto& vector : capture.vectors) std::memset(vector, kScratchMarker, 16);  // the xmm part
  const std::int32_t result = CallCapturingRegisters(function, arguments, capture);
  for (std::size_t i = 0; i < kSaved; ++i) {
    EXPECT_EQ(capture.calleeSavedOut[i], capture.calleeSavedIn[i])
        << kCalleeSavedNames[i] << " not preserved";
  }
#if defined(__i386__)
  // cdecl: the caller removes the arguments, so the callee returns the stack as it found it.
  EXPECT_EQ(capture.stackAfter, capture.stackAtCall) << "esp moved across the call";
#endif
  // One register after another, each named in findings by its offset.
  const auto add = [&registers](const void* bytes, std::size_t size) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    registers.bytes.insert(registers.bytes.end(), b, b + size);
  };
  add(&capture.result, sizeof capture.result);
  add(capture.scratch, sizeof capture.scratch);
#if defined(__i386__)
  if (capture.hasSse == 0) return result;  // a processor without xmm registers
#endif
  add(capture.vectors, sizeof capture.vectors);
  return result;
#else
  // Pointer-wide arguments: on i686 a 64-bit one would fill two of the callee's slots.
  using Function = std::int32_t (*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t);
  return reinterpret_cast<Function>(function)(
      static_cast<std::uintptr_t>(arguments[0]), static_cast<std::uintptr_t>(arguments[1]),
      static_cast<std::uintptr_t>(arguments[2]), static_cast<std::uintptr_t>(arguments[3]));
#endif
}

#if VELMORA_REGISTER_CAPTURE
constexpr std::size_t kResultBytes = sizeof RegisterCapture::result;
constexpr std::size_t kScratchBytes = sizeof RegisterCapture::scratch;

// Which register a finding's offset in the "registers" region lies in.
std::string RegisterAt(std::size_t offset) {
  if (offset < kResultBytes) return kResultName;
  offset -= kResultBytes;
  if (offset < kScratchBytes) return kScratchNames[offset / sizeof RegisterCapture::scratch[0]];
  offset -= kScratchBytes;
  const std::size_t vector = offset / kVectorBytes;
  return (offset % kVectorBytes < 16 ? "xmm" : "upper half of ymm") + std::to_string(vector);
}

// The registers the exports promise to leave zero (all but the result), each one
// that is not.
std::vector<std::string> NotCleared(const Region& registers) {
  std::vector<std::string> left;
  const auto check = [&](std::size_t at, std::size_t size) {
    const std::uint8_t* bytes = registers.bytes.data() + at;
    bool zero = true, marker = true;
    for (std::size_t i = 0; i < size; ++i) {
      zero = zero && bytes[i] == 0;
      marker = marker && bytes[i] == kScratchMarker;
    }
    if (!zero) {
      left.push_back(RegisterAt(at) + " is not zero" + (marker ? " (the caller's marker)" : ""));
    }
  };
  constexpr std::size_t kScratchSize = sizeof RegisterCapture::scratch[0];
  for (std::size_t at = kResultBytes; at < kResultBytes + kScratchBytes; at += kScratchSize) {
    check(at, kScratchSize);
  }
  for (std::size_t at = kResultBytes + kScratchBytes; at < registers.bytes.size(); at += 16) {
    check(at, 16);
  }
  return left;
}
#else
std::string RegisterAt(std::size_t) {
  return "registers";
}
#endif

// Zeroes the stack its callers' callees will use, so what is found there later
// was written by them.
__attribute__((noinline)) void ZeroStackBelow() {
  volatile std::uint8_t area[kScanned + 4096];
  for (std::size_t i = 0; i < sizeof area; ++i) area[i] = 0;
}

// Copies memory that is no longer in use by anyone: past the stack pointer, or
// a library's data. Byte by byte through volatile loads, outside the sanitizer's
// view of which stack bytes belong to live frames.
__attribute__((noinline, no_sanitize("address"))) void CopyOut(std::uintptr_t start,
                                                               std::size_t size, std::uint8_t* to) {
  const volatile std::uint8_t* from = reinterpret_cast<const volatile std::uint8_t*>(start);
  for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
}

using Call = void (*)(void* context);

// Runs `call` below a frame of kDepth bytes, in zeroed stack, and returns a copy
// of the kScanned bytes below that frame. The caller's own calls afterwards stay
// within the frame's 64 KiB and never reach what the copy came from.
__attribute__((noinline)) void RunDeep(Call call, void* context, Region& stack) {
  volatile std::uint8_t frame[kDepth];
  frame[0] = 0;
  frame[kDepth - 1] = 0;
  ZeroStackBelow();
  call(context);
  const auto top = reinterpret_cast<std::uintptr_t>(&frame[0]);
  stack.name = "stack";
  stack.start = top - kScanned;
  stack.bytes.resize(kScanned);
  CopyOut(stack.start, kScanned, stack.bytes.data());
}

// Every writable segment of libvelmora.so: its data, its bss with the Workspace.
std::vector<Region> LibraryData() {
  std::vector<Region> regions;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (std::strstr(info->dlpi_name, "libvelmora.so") == nullptr) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) == 0) continue;
          Region region;
          region.name = "libvelmora.so data";
          region.start = info->dlpi_addr + segment.p_vaddr;
          region.bytes.resize(segment.p_memsz);
          CopyOut(region.start, segment.p_memsz, region.bytes.data());
          static_cast<std::vector<Region>*>(out)->push_back(std::move(region));
        }
        return 0;
      },
      &regions);
  return regions;
}

struct Secret {
  std::string name;
  Bn value;
};

// Every place where a nonzero limb of a secret appears, at any byte offset.
std::vector<std::string> Findings(const std::vector<Region>& regions,
                                  const std::vector<Secret>& secrets) {
  std::vector<std::string> findings;
  for (const Secret& secret : secrets) {
    std::uint8_t bytes[16];
    BN_bn2lebinpad(secret.value.get(), bytes, sizeof bytes);
    for (int limb = 0; limb < 4; ++limb) {
      const std::uint8_t* pattern = bytes + 4 * limb;
      if (std::memcmp(pattern, "\0\0\0\0", 4) == 0) continue;
      for (const Region& region : regions) {
        for (std::size_t at = 0; at + 4 <= region.bytes.size(); ++at) {
          if (std::memcmp(region.bytes.data() + at, pattern, 4) != 0) continue;
          findings.push_back("limb " + std::to_string(limb) + " of " + secret.name + " in " +
                             (region.name == "registers" ? RegisterAt(at) : region.name) +
                             " at offset " + std::to_string(at) + " of " +
                             std::to_string(region.bytes.size()));
        }
      }
    }
  }
  return findings;
}

// The stack bytes the exports wrote: from the deepest nonzero byte to the top.
std::size_t StackUsed(const Region& stack) {
  for (std::size_t at = 0; at < stack.bytes.size(); ++at) {
    if (stack.bytes[at] != 0) return stack.bytes.size() - at;
  }
  return 0;
}

// The 16-byte little-endian integer at `index` of a base64 key or signature text.
Bn Integer(const char* text, std::size_t index) {
  std::uint8_t bytes[48];
  EVP_DecodeBlock(bytes, reinterpret_cast<const unsigned char*>(text),
                  static_cast<int>(std::strlen(text)));
  return BnFromLittleEndian(bytes + 16 * index, 16);
}

struct Curve {
  EC_GROUP* group;
  Bn n;
};

const Curve& TheCurve() {
  static const Curve curve = [] {
    const Bn p = BnFromHex(VELMORA_CURVE_P), a = BnFromHex(VELMORA_CURVE_A);
    const Bn b = BnFromHex(VELMORA_CURVE_B);
    const Bn gx = BnFromHex(VELMORA_CURVE_GX), gy = BnFromHex(VELMORA_CURVE_GY);
    Curve c{EC_GROUP_new_curve_GFp(p.get(), a.get(), b.get(), Ctx()), BnFromHex(VELMORA_CURVE_N)};
    EC_POINT* g = EC_POINT_new(c.group);
    EC_POINT_set_affine_coordinates(c.group, g, gx.get(), gy.get(), Ctx());
    EC_GROUP_set_generator(c.group, g, c.n.get(), BN_value_one());
    EC_POINT_free(g);
    return c;
  }();
  return curve;
}

// k from a signature (r, s) of `message` under d; checked against r = x(k G) mod n.
Bn RecoverNonce(const BIGNUM* d, const std::string& message, const char* signature) {
  const Curve& curve = TheCurve();
  std::uint8_t digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest);
  const Bn e(BN_bin2bn(digest, sizeof digest, nullptr));
  const Bn r = Integer(signature, 0);
  const Bn s = Integer(signature, 1);
  Bn k = NewBn();
  BN_mod_mul(k.get(), d, r.get(), curve.n.get(), Ctx());
  BN_mod_add(k.get(), k.get(), e.get(), curve.n.get(), Ctx());
  const Bn sInverse(BN_mod_inverse(nullptr, s.get(), curve.n.get(), Ctx()));
  BN_mod_mul(k.get(), k.get(), sInverse.get(), curve.n.get(), Ctx());

  EC_POINT* point = EC_POINT_new(curve.group);
  EC_POINT_mul(curve.group, point, k.get(), nullptr, nullptr, Ctx());
  const Bn x = NewBn();
  EC_POINT_get_affine_coordinates(curve.group, point, x.get(), nullptr, Ctx());
  EC_POINT_free(point);
  BN_nnmod(x.get(), x.get(), curve.n.get(), Ctx());
  EXPECT_EQ(BN_cmp(x.get(), r.get()), 0) << "the recovered nonce does not give r";
  return k;
}

template <typename T>
std::uint64_t Argument(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uint64_t>(value);
  } else {
    return static_cast<std::uint64_t>(value);
  }
}

struct KeygenCall {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  std::int32_t result;
  Region registers;
};

struct SignCall {
  const char* privateKey;
  const std::string* message;
  char signature[VELMORA_SIGNATURE_BUFFER];
  std::int32_t result;
  Region registers;
};

// A routine that does leave a secret on its stack, to show the search finds it.
struct LeakyCall {
  const BIGNUM* secret;
};

__attribute__((noinline)) void LeaveOnStack(void* context) {
  volatile std::uint8_t copy[256];
  std::uint8_t bytes[16];
  BN_bn2lebinpad(static_cast<LeakyCall*>(context)->secret, bytes, sizeof bytes);
  for (std::size_t i = 0; i < sizeof copy; ++i) copy[i] = bytes[i % 16];
}

TEST(SecretResidue, SearchFindsALimbLeftOnTheStack) {
  const Bn secret = ToBn(RandomBelow(TheCurve().n.get()));
  BN_add_word(secret.get(), 1);
  LeakyCall call{secret.get()};
  Region stack;
  RunDeep(LeaveOnStack, &call, stack);
  std::vector<Secret> secrets;
  secrets.push_back({"the planted secret", Bn(BN_dup(secret.get()))});
  EXPECT_FALSE(Findings({stack}, secrets).empty());
}

#if VELMORA_REGISTER_CAPTURE
// A function that returns with a secret in a vector register and in a scratch
// integer register. The i686 build may not use SSE itself, and then cannot name
// xmm5 as a clobber; it keeps nothing there either.
#if defined(__x86_64__)
__attribute__((noinline)) std::int32_t LeaveInRegisters(const std::uint8_t* secret) {
  __asm__ volatile("movdqu (%0), %%xmm5\n\tmovq 8(%0), %%r10"
                   :
                   : "r"(secret)
                   : "xmm5", "r10", "memory");
  return 1;
}
constexpr const char* kPlantedScratch = "r10";
constexpr const char* kUntouchedScratch = "r8";
#else
__attribute__((noinline)) std::int32_t LeaveInRegisters(const std::uint8_t* secret) {
  __asm__ volatile("movups (%0), %%xmm5\n\tmovl 8(%0), %%edx"
                   :
                   : "r"(secret)
                   : "edx",
#if defined(__SSE__)
                     "xmm5",
#endif
                     "memory");
  return 1;
}
constexpr const char* kPlantedScratch = "edx";
constexpr const char* kUntouchedScratch = "ecx";
#endif

TEST(SecretResidue, SearchFindsALimbLeftInARegister) {
  const Bn secret = ToBn(RandomBelow(TheCurve().n.get()));
  BN_add_word(secret.get(), 1);
  std::uint8_t bytes[16];
  BN_bn2lebinpad(secret.get(), bytes, sizeof bytes);
  Region registers;
  ASSERT_EQ(CallAndKeepRegisters(reinterpret_cast<const void*>(&LeaveInRegisters),
                                 {Argument(&bytes[0]), 0, 0, 0}, registers),
            1);
  std::vector<Secret> secrets;
  secrets.push_back({"the planted secret", Bn(BN_dup(secret.get()))});
  const std::vector<std::string> findings = Findings({registers}, secrets);
  const auto found = [&findings](const std::string& where) {
    for (const std::string& f : findings) {
      if (f.find(" in " + where + " ") != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(found("xmm5"));
  EXPECT_TRUE(found(kPlantedScratch));
  // And the check that the registers are zero names both, and an untouched
  // one as still holding the caller's marker.
  const std::vector<std::string> left = NotCleared(registers);
  const auto named = [&left](const std::string& what) {
    for (const std::string& l : left) {
      if (l == what) return true;
    }
    return false;
  };
  EXPECT_TRUE(named("xmm5 is not zero"));
  EXPECT_TRUE(named(std::string(kPlantedScratch) + " is not zero"));
  EXPECT_TRUE(named(std::string(kUntouchedScratch) + " is not zero (the caller's marker)"));
}

// Verification holds no secret, but it leaves through the same epilogue: the
// registers the caller keeps must survive it as they survive the others.
TEST(SecretResidue, VerifyPreservesTheCallersRegisters) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER], privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  ASSERT_EQ(ECDSA_Keygen(publicKey, privateKey), 1);
  ASSERT_EQ(ECDSA_Sign(privateKey, "m", 1, signature), 1);
  Region registers;
  EXPECT_EQ(CallAndKeepRegisters(
                reinterpret_cast<const void*>(&ECDSA_Verify),
                {Argument(&publicKey[0]), Argument("m"), 1, Argument(&signature[0])}, registers),
            1);
  for (const std::string& left : NotCleared(registers))
    ADD_FAILURE() << "after ECDSA_Verify: " << left;
}

// The calls refused before any work (a null pointer, one buffer for both keys,
// a null message with a length, a text of the wrong length) leave through the
// same epilogue as the others: the caller's registers kept, the rest zero.
TEST(SecretResidue, RefusedCallsClearTheRegistersToo) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER], privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER], same[VELMORA_PUBLIC_KEY_BUFFER];
  ASSERT_EQ(ECDSA_Keygen(publicKey, privateKey), 1);
  ASSERT_EQ(ECDSA_Sign(privateKey, "m", 1, signature), 1);
  const void* keygen = reinterpret_cast<const void*>(&ECDSA_Keygen);
  const void* sign = reinterpret_cast<const void*>(&ECDSA_Sign);
  const void* verify = reinterpret_cast<const void*>(&ECDSA_Verify);
  const struct {
    const char* name;
    const void* function;
    std::uint64_t arguments[4];
  } refused[] = {
      {"ECDSA_Keygen, null public key", keygen, {0, Argument(&privateKey[0]), 0, 0}},
      {"ECDSA_Keygen, one buffer twice", keygen, {Argument(&same[0]), Argument(&same[0]), 0, 0}},
      {"ECDSA_Sign, null key", sign, {0, Argument("m"), 1, Argument(&signature[0])}},
      {"ECDSA_Sign, null message of length 5",
       sign,
       {Argument(&privateKey[0]), 0, 5, Argument(&signature[0])}},
      {"ECDSA_Sign, null signature", sign, {Argument(&privateKey[0]), Argument("m"), 1, 0}},
      {"ECDSA_Sign, short key", sign, {Argument("AAAA"), Argument("m"), 1, Argument(&same[0])}},
      {"ECDSA_Verify, null signature", verify, {Argument(&publicKey[0]), Argument("m"), 1, 0}},
      {"ECDSA_Verify, null message of length 5",
       verify,
       {Argument(&publicKey[0]), 0, 5, Argument(&signature[0])}},
  };
  for (const auto& call : refused) {
    Region registers;
    EXPECT_EQ(CallAndKeepRegisters(call.function, call.arguments, registers), 0) << call.name;
    for (const std::string& left : NotCleared(registers)) {
      ADD_FAILURE() << "after " << call.name << ": " << left;
    }
  }
}
#else
TEST(SecretResidue, RegistersAreSearched) {
  GTEST_SKIP() << "not run here: the registers are read on x86-64 System V and i686 Linux only; "
                  "the stack and the library's data are still searched";
}
#endif

TEST(SecretResidue, KeygenAndSignLeaveNoLimbOfTheKeyOrNonce) {
  const std::string messages[] = {"", "Pay Bob 10 coins.", std::string(1000, 'x')};
  for (int round = 0; round < 4; ++round) {
    KeygenCall keygen{};
    Region stack;
    RunDeep(
        [](void* context) {
          auto* c = static_cast<KeygenCall*>(context);
          c->result = CallAndKeepRegisters(reinterpret_cast<const void*>(&ECDSA_Keygen),
                                           {Argument(c->publicKey), Argument(c->privateKey), 0, 0},
                                           c->registers);
        },
        &keygen, stack);
    ASSERT_EQ(keygen.result, 1);
    for (const std::string& left : NotCleared(keygen.registers)) {
      ADD_FAILURE() << "after ECDSA_Keygen: " << left;
    }
    std::vector<Region> regions = LibraryData();
    ASSERT_FALSE(regions.empty()) << "libvelmora.so's data not found";
    regions.push_back(std::move(keygen.registers));
    regions.push_back(std::move(stack));
    const Bn d = Integer(keygen.privateKey, 0);
    std::vector<Secret> secrets;
    secrets.push_back({"d", Bn(BN_dup(d.get()))});
    for (const std::string& finding : Findings(regions, secrets)) {
      ADD_FAILURE() << "after ECDSA_Keygen: " << finding;
    }
    std::printf("ECDSA_Keygen used %zu bytes of stack\n", StackUsed(regions.back()));

    for (const std::string& message : messages) {
      SignCall sign{keygen.privateKey, &message, {}, 0, {}};
      Region signStack;
      RunDeep(
          [](void* context) {
            auto* c = static_cast<SignCall*>(context);
            c->result = CallAndKeepRegisters(reinterpret_cast<const void*>(&ECDSA_Sign),
                                             {Argument(c->privateKey), Argument(c->message->data()),
                                              Argument(c->message->size()), Argument(c->signature)},
                                             c->registers);
          },
          &sign, signStack);
      ASSERT_EQ(sign.result, 1);
      for (const std::string& left : NotCleared(sign.registers)) {
        ADD_FAILURE() << "after ECDSA_Sign of " << message.size() << " bytes: " << left;
      }
      std::vector<Region> signRegions = LibraryData();
      signRegions.push_back(std::move(sign.registers));
      signRegions.push_back(std::move(signStack));
      const Bn k = RecoverNonce(d.get(), message, sign.signature);
      std::vector<Secret> signSecrets;
      signSecrets.push_back({"d", Bn(BN_dup(d.get()))});
      signSecrets.push_back({"k", Bn(BN_dup(k.get()))});
      signSecrets.push_back(
          {"k^-1", Bn(BN_mod_inverse(nullptr, k.get(), TheCurve().n.get(), Ctx()))});
      for (const std::string& finding : Findings(signRegions, signSecrets)) {
        ADD_FAILURE() << "after ECDSA_Sign of " << message.size() << " bytes: " << finding;
      }
      if (round == 0) {
        std::printf("ECDSA_Sign used %zu bytes of stack\n", StackUsed(signRegions.back()));
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
