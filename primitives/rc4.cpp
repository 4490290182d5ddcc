#include "primitives/rc4.h"

#include "primitives/secure_wipe.h"

namespace velmora {

Rc4State rc4State;

namespace {

void Rc4Identity() {
  std::uint8_t* s = rc4State.s;
  for (unsigned k = 0; k < 256; ++k) s[k] = static_cast<std::uint8_t>(k);
}

// The key schedule's 256 steps over the identity. A running key index instead of
// i % keyLength: a division per step cost more than the rest of the schedule.
// keyLength >= 1, and public.
inline void Rc4SetKeySteps(const std::uint8_t* key, std::uint32_t keyLength) {
  std::uint8_t* s = rc4State.s;
  unsigned j = 0;
  std::uint32_t k = 0;
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned si = s[i];
    j = (j + si + key[k]) & 0xff;
    s[i] = s[j];
    s[j] = static_cast<std::uint8_t>(si);
    k = k + 1 == keyLength ? 0 : k + 1;
  }
  // j is derived from the key; it dies here with the stack frame and holds one byte.
}

// Keystream steps from counters i and j, both left where the last step put them.
// Indices and swapped values in full registers, masked to a byte: with byte-wide
// locals the compiler adds zero-extensions to every step's chain of dependent
// loads (about 12% slower).
inline void Rc4CryptSteps(std::uint8_t* buffer, std::uint32_t length, unsigned& iInOut,
                          unsigned& jInOut) {
  std::uint8_t* s = rc4State.s;
  unsigned i = iInOut;
  unsigned j = jInOut;
  for (std::uint32_t n = 0; n < length; ++n) {
    i = (i + 1) & 0xff;
    const unsigned si = s[i];
    j = (j + si) & 0xff;
    const unsigned sj = s[j];
    s[i] = static_cast<std::uint8_t>(sj);
    s[j] = static_cast<std::uint8_t>(si);
    buffer[n] ^= s[(si + sj) & 0xff];
  }
  iInOut = i;
  jInOut = j;
}

#if defined(__x86_64__)

// One keystream step in the x86-64 loop below; ACCUMULATE moves its keystream
// byte from y into acc. X holds s[I] on entry. The step reads s[I1], I1 = I + 1,
// before its own stores, so the next step's load does not wait behind them, and
// the cmov makes it the value just stored when j == I1. The select is a cmov,
// never a branch: j is secret.
// clang-format off
#define VELMORA_RC4_STEP(X, NX, I, I1, ACCUMULATE) \
  "addb %b[" X "], %b[j]\n\t"                    \
  "movzbl (%[s],%[j]), %k[y]\n\t"                \
  "leal 1(%q[" I "]), %k[" I1 "]\n\t"            \
  "movzbl %b[" I1 "], %k[" I1 "]\n\t"            \
  "movzbl (%[s],%q[" I1 "]), %k[" NX "]\n\t"     \
  "movb %b[" X "], (%[s],%[j])\n\t"              \
  "movb %b[y], (%[s],%q[" I "])\n\t"             \
  "addb %b[" X "], %b[y]\n\t"                    \
  "cmpl %k[" I1 "], %k[j]\n\t"                   \
  "cmovel %k[" X "], %k[" NX "]\n\t"             \
  "movzbl (%[s],%[y]), %k[y]\n\t"                \
  ACCUMULATE

#define VELMORA_RC4_FIRST "movl %k[y], %k[acc]\n\t"
#define VELMORA_RC4_AT(SHIFT) "shlq $" #SHIFT ", %[y]\n\t" "orq %[y], %[acc]\n\t"
// clang-format on

// Eight steps per round, their keystream XORed into the buffer as one 64-bit
// word; blocks >= 1. Leaves i and j as the last step left them.
void Rc4CryptBlocks(std::uint8_t* buffer, std::uint32_t blocks, unsigned& iOut, unsigned& jOut) {
  std::uint8_t* const s = rc4State.s;
  std::uint64_t i = 1;
  std::uint64_t i1;
  std::uint64_t j = 0;
  std::uint64_t x = s[1];
  std::uint64_t nx;
  std::uint64_t y;
  std::uint64_t acc;
  std::uint8_t* const end = buffer + 8 * static_cast<std::uint64_t>(blocks);
  __asm__ volatile(
      "1:\n\t"  //
      VELMORA_RC4_STEP("x", "nx", "i", "i1", VELMORA_RC4_FIRST)
      VELMORA_RC4_STEP("nx", "x", "i1", "i", VELMORA_RC4_AT(8))
      VELMORA_RC4_STEP("x", "nx", "i", "i1", VELMORA_RC4_AT(16))
      VELMORA_RC4_STEP("nx", "x", "i1", "i", VELMORA_RC4_AT(24))
      VELMORA_RC4_STEP("x", "nx", "i", "i1", VELMORA_RC4_AT(32))
      VELMORA_RC4_STEP("nx", "x", "i1", "i", VELMORA_RC4_AT(40))
      VELMORA_RC4_STEP("x", "nx", "i", "i1", VELMORA_RC4_AT(48))
      VELMORA_RC4_STEP("nx", "x", "i1", "i", VELMORA_RC4_AT(56))
      "xorq %[acc], (%[buffer])\n\t"
      "addq $8, %[buffer]\n\t"
      "cmpq %[buffer], %[end]\n\t"
      "jne 1b"
      : [buffer] "+r"(buffer), [i] "+r"(i), [i1] "=&r"(i1), [j] "+r"(j), [x] "+r"(x),
        [nx] "=&r"(nx), [y] "=&r"(y), [acc] "=&r"(acc)
      : [s] "r"(s), [end] "r"(end)
      : "cc", "memory");
  // The loop's last step pre-read s[i + 1]; the next step starts from i itself.
  iOut = static_cast<unsigned>(i - 1) & 0xff;
  jOut = static_cast<unsigned>(j);
}

#undef VELMORA_RC4_AT
#undef VELMORA_RC4_FIRST
#undef VELMORA_RC4_STEP

// One key-schedule step, with the same early read of s[I1] and cmov as above;
// the key pointer k wraps to the key's start after its last byte (keyLength is
// public, so that select may be anything; it is a cmov too).
// clang-format off
#define VELMORA_RC4_KEY_STEP(X, NX, I, I1)       \
  "addb (%[k]), %b[j]\n\t"                      \
  "addb %b[" X "], %b[j]\n\t"                   \
  "movzbl (%[s],%[j]), %k[y]\n\t"               \
  "leal 1(%q[" I "]), %k[" I1 "]\n\t"           \
  "movzbl %b[" I1 "], %k[" I1 "]\n\t"           \
  "movzbl (%[s],%q[" I1 "]), %k[" NX "]\n\t"    \
  "movb %b[" X "], (%[s],%[j])\n\t"             \
  "movb %b[y], (%[s],%q[" I "])\n\t"            \
  "cmpl %k[" I1 "], %k[j]\n\t"                  \
  "cmovel %k[" X "], %k[" NX "]\n\t"            \
  "incq %[k]\n\t"                               \
  "cmpq %[k], %[keyEnd]\n\t"                    \
  "cmoveq %[key], %[k]\n\t"
// clang-format on

// The key schedule's 256 steps over the identity, two per round; keyLength >= 1.
void Rc4SetKeyBlocks(const std::uint8_t* key, std::uint32_t keyLength) {
  std::uint8_t* const s = rc4State.s;
  std::uint64_t i = 0;
  std::uint64_t i1;
  std::uint64_t j = 0;
  std::uint64_t x = s[0];
  std::uint64_t nx;
  std::uint64_t y;
  const std::uint8_t* k = key;
  const std::uint8_t* const keyEnd = key + keyLength;
  __asm__ volatile(
      "1:\n\t"  //
      VELMORA_RC4_KEY_STEP("x", "nx", "i", "i1")
      VELMORA_RC4_KEY_STEP("nx", "x", "i1", "i")
      "testl %k[i], %k[i]\n\t"
      "jne 1b"
      : [k] "+&r"(k), [i] "+r"(i), [i1] "=&r"(i1), [j] "+r"(j), [x] "+r"(x), [nx] "=&r"(nx),
        [y] "=&r"(y)
      : [s] "r"(s), [key] "r"(key), [keyEnd] "r"(keyEnd)
      : "cc", "memory");
}

#undef VELMORA_RC4_KEY_STEP

#endif

}  // namespace

void Rc4SetKey(const std::uint8_t* key, std::uint32_t keyLength) {
  if (keyLength == 0) return;
  Rc4Identity();
#if defined(__x86_64__)
  Rc4SetKeyBlocks(key, keyLength);
#else
  Rc4SetKeySteps(key, keyLength);
#endif
}

void Rc4SetKeyPortable(const std::uint8_t* key, std::uint32_t keyLength) {
  if (keyLength == 0) return;
  Rc4Identity();
  Rc4SetKeySteps(key, keyLength);
}

void Rc4Crypt(std::uint8_t* buffer, std::uint32_t length) {
  unsigned i = 0;
  unsigned j = 0;
#if defined(__x86_64__)
  if (length >= 8) {
    Rc4CryptBlocks(buffer, length / 8, i, j);
    buffer += length & ~std::uint32_t{7};
    length &= 7;
  }
#endif
  Rc4CryptSteps(buffer, length, i, j);
}

void Rc4CryptPortable(std::uint8_t* buffer, std::uint32_t length) {
  unsigned i = 0;
  unsigned j = 0;
  Rc4CryptSteps(buffer, length, i, j);
}

void Rc4Wipe() {
  SecureWipe(rc4State);
}

}  // namespace velmora
