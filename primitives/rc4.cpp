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
// byte from y into acc. On entry X holds s[I], and P holds s[I1] (I1 = I + 1) as
// the previous step left it. The step reads s[I2] (I2 = I + 2) into Q before its
// own stores, so that the load, two steps before its value is needed, does not
// wait behind them; then, as the swap may have written s[j] over either, the
// cmovs make P and Q the value just stored where j == I1 or j == I2. A cmov,
// never a branch: j is secret.
// clang-format off
#define VELMORA_RC4_STEP(X, P, Q, I, I1, I2, ACCUMULATE) \
  "addb %b[" X "], %b[j]\n\t"                    \
  "movzbl (%[s],%[j]), %k[y]\n\t"                \
  "leal 1(%q[" I1 "]), %k[" I2 "]\n\t"           \
  "movzbl %b[" I2 "], %k[" I2 "]\n\t"            \
  "movzbl (%[s],%q[" I2 "]), %k[" Q "]\n\t"      \
  "movb %b[" X "], (%[s],%[j])\n\t"              \
  "movb %b[y], (%[s],%q[" I "])\n\t"             \
  "addb %b[" X "], %b[y]\n\t"                    \
  "cmpl %k[" I1 "], %k[j]\n\t"                   \
  "cmovel %k[" X "], %k[" P "]\n\t"              \
  "cmpl %k[" I2 "], %k[j]\n\t"                   \
  "cmovel %k[" X "], %k[" Q "]\n\t"              \
  "movzbl (%[s],%[y]), %k[y]\n\t"                \
  ACCUMULATE

// The three registers of values and of indices pass their roles on each step.
#define VELMORA_RC4_ROLES_A "x0", "x1", "x2", "i0", "i1", "i2"
#define VELMORA_RC4_ROLES_B "x1", "x2", "x0", "i1", "i2", "i0"
#define VELMORA_RC4_ROLES_C "x2", "x0", "x1", "i2", "i0", "i1"
#define VELMORA_RC4_STEP_AS(...) VELMORA_RC4_STEP(__VA_ARGS__)

#define VELMORA_RC4_FIRST "movl %k[y], %k[acc]\n\t"
#define VELMORA_RC4_AT(SHIFT) "shlq $" #SHIFT ", %[y]\n\t" "orq %[y], %[acc]\n\t"

// Eight steps, the first in roles R0, and their keystream XORed into the buffer.
#define VELMORA_RC4_ROUND(R0, R1, R2)          \
  VELMORA_RC4_STEP_AS(R0, VELMORA_RC4_FIRST)   \
  VELMORA_RC4_STEP_AS(R1, VELMORA_RC4_AT(8))   \
  VELMORA_RC4_STEP_AS(R2, VELMORA_RC4_AT(16))  \
  VELMORA_RC4_STEP_AS(R0, VELMORA_RC4_AT(24))  \
  VELMORA_RC4_STEP_AS(R1, VELMORA_RC4_AT(32))  \
  VELMORA_RC4_STEP_AS(R2, VELMORA_RC4_AT(40))  \
  VELMORA_RC4_STEP_AS(R0, VELMORA_RC4_AT(48))  \
  VELMORA_RC4_STEP_AS(R1, VELMORA_RC4_AT(56))  \
  "xorq %[acc], (%[buffer])\n\t"              \
  "addq $8, %[buffer]\n\t"                    \
  "cmpq %[buffer], %[end]\n\t"
// clang-format on

// The first 8 * blocks steps of a run, from i = j = 0; blocks >= 1. Three rounds
// of eight make one turn of the roles; the loop may leave after any round.
// Leaves j as the last step left it.
void Rc4CryptBlocks(std::uint8_t* buffer, std::uint32_t blocks, unsigned& jOut) {
  std::uint8_t* const s = rc4State.s;
  std::uint64_t i0 = 1;
  std::uint64_t i1 = 2;
  std::uint64_t i2;
  std::uint64_t j = 0;
  std::uint64_t x0 = s[1];
  std::uint64_t x1 = s[2];
  std::uint64_t x2;
  std::uint64_t y;
  std::uint64_t acc;
  std::uint8_t* const end = buffer + 8 * static_cast<std::uint64_t>(blocks);
  __asm__ volatile(
      "1:\n\t"  //
      VELMORA_RC4_ROUND(VELMORA_RC4_ROLES_A, VELMORA_RC4_ROLES_B, VELMORA_RC4_ROLES_C)
      "je 2f\n\t"  //
      VELMORA_RC4_ROUND(VELMORA_RC4_ROLES_C, VELMORA_RC4_ROLES_A, VELMORA_RC4_ROLES_B)
      "je 2f\n\t"  //
      VELMORA_RC4_ROUND(VELMORA_RC4_ROLES_B, VELMORA_RC4_ROLES_C, VELMORA_RC4_ROLES_A)
      "jne 1b\n\t"
      "2:"
      : [buffer] "+r"(buffer), [i0] "+r"(i0), [i1] "+r"(i1), [i2] "=&r"(i2), [j] "+r"(j),
        [x0] "+r"(x0), [x1] "+r"(x1), [x2] "=&r"(x2), [y] "=&r"(y), [acc] "=&r"(acc)
      : [s] "r"(s), [end] "r"(end)
      : "cc", "memory");
  jOut = static_cast<unsigned>(j);
}

#undef VELMORA_RC4_ROUND
#undef VELMORA_RC4_AT
#undef VELMORA_RC4_FIRST
#undef VELMORA_RC4_STEP_AS
#undef VELMORA_RC4_ROLES_C
#undef VELMORA_RC4_ROLES_B
#undef VELMORA_RC4_ROLES_A
#undef VELMORA_RC4_STEP

// One key-schedule step. X holds s[I]; the step reads s[I1] into NX before its
// stores and a cmov corrects it when j == I1, as the keystream step does for P
// (reading two steps ahead pays less over 256 steps than over 2,560). The key
// pointer k wraps to the key's start after its last byte (keyLength is public,
// so that select may be anything; it is a cmov too).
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
    Rc4CryptBlocks(buffer, length / 8, j);
    i = (length & ~std::uint32_t{7}) & 0xff;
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
