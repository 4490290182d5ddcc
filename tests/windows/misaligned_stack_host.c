/* Calls each export of velmora.dll by ordinal as a 32-bit caller that keeps the
 * stack only 4-byte aligned does (MSVC, Delphi, Visual Basic): the stack pointer
 * at the call is 4, 8 or 12 modulo 16 (and 0, for comparison), and the arguments
 * are pushed one by one in assembly, out of the compiler's hands.
 *
 * Every call must give its result, remove exactly its arguments and keep the
 * callee-saved registers. An export that runs an SSE instruction with a stack
 * operand on a frame it did not align crashes here. The SHA-1 extension code
 * has one (SHA1NEXTE on a spilled word), the portable code none, so only a
 * processor with the extensions shows a missing alignment at run time: the host
 * asks for them as the DLL does and says which path ran. Elsewhere pe_files'
 * static check of the exports' prologues is what catches it. Exit status 0
 * when every call behaved. i686 only. */
#include <cpuid.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "lib/velmora.h"

/* Set by CallMisaligned: the stack pointer at the call, after the return, and
 * whether ebx, esi and edi survived the call. */
uint32_t stackAtCall;
uint32_t stackAfterReturn;
uint32_t registersKept;

/* Calls the __stdcall `function` with `count` 32-bit arguments, the stack
 * pointer lowered by `padding` bytes below a 16-byte boundary before the
 * arguments are pushed. Returns what the function returns. */
uint32_t CallMisaligned(uint32_t function, const uint32_t* arguments, uint32_t count,
                        uint32_t padding);
__asm__(
    ".text\n"
    ".globl _CallMisaligned\n"
    "_CallMisaligned:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 8(%ebp), %eax\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  andl $-16, %esp\n"
    "  subl 20(%ebp), %esp\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  decl %ecx\n"
    "  pushl (%esi,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  movl $0x5eed0b0b, %ebx\n"
    "  movl $0x5eed0e5e, %esi\n"
    "  movl $0x5eed0ed1, %edi\n"
    "  movl %esp, _stackAtCall\n"
    "  call *%eax\n"
    "  movl %esp, _stackAfterReturn\n"
    "  xorl %ecx, %ecx\n"
    "  cmpl $0x5eed0b0b, %ebx\n"
    "  jne 3f\n"
    "  cmpl $0x5eed0e5e, %esi\n"
    "  jne 3f\n"
    "  cmpl $0x5eed0ed1, %edi\n"
    "  jne 3f\n"
    "  incl %ecx\n"
    "3:\n"
    "  movl %ecx, _registersKept\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n");

static FARPROC exports[4];
static int failures;

/* One call of export `ordinal` with the stack pointer at `misalignment` modulo
 * 16 at the call; checks the result and the bookkeeping. */
static void Call(const char* what, int ordinal, uint32_t misalignment, const uint32_t* arguments,
                 uint32_t count, uint32_t expected) {
  uint32_t padding = (uint32_t)(-(int32_t)(misalignment + 4 * count)) & 15u;
  uint32_t result = CallMisaligned((uint32_t)exports[ordinal], arguments, count, padding);
  int good = result == expected && stackAtCall % 16 == misalignment &&
             stackAfterReturn == stackAtCall + 4 * count && registersKept == 1;
  printf("%s  %-28s stack %2u mod 16: result %u (expected %u), %u argument bytes removed%s\n",
         good ? "ok  " : "FAIL", what, (unsigned)(stackAtCall % 16), (unsigned)result,
         (unsigned)expected, (unsigned)(stackAfterReturn - stackAtCall),
         registersKept ? "" : ", ebx/esi/edi changed");
  if (!good) ++failures;
}

int main(void) {
  static const uint32_t misalignments[] = {4, 8, 12, 0};
  static char message[1000];
  unsigned eax, ebx, ecx, edx;
  /* The DLL's condition for the extension path: SHA, SSSE3 and SSE4.1. */
  int sha = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_SSSE3) != 0 &&
            (ecx & bit_SSE4_1) != 0 && __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) &&
            (ebx & bit_SHA) != 0;
  HMODULE library = LoadLibraryA("velmora.dll");
  size_t i;
  int ordinal;

  if (library == NULL) {
    printf("cannot load velmora.dll (error %lu)\n", (unsigned long)GetLastError());
    return 3;
  }
  for (ordinal = 1; ordinal <= 3; ++ordinal) {
    exports[ordinal] = GetProcAddress(library, MAKEINTRESOURCEA(ordinal));
    if (exports[ordinal] == NULL) {
      printf("velmora.dll has no ordinal %d\n", ordinal);
      return 3;
    }
  }
  if (sha) {
    printf(
        "this processor has the SHA extensions: the exports hash with them, and a frame an\n"
        "export did not align faults there\n");
  } else {
    printf(
        "this processor lacks the SHA extensions: the exports hash with the portable code,\n"
        "which has no aligned stack operand; a missing alignment does not show here\n");
  }
  memset(message, 'm', sizeof message);

  for (i = 0; i < sizeof misalignments / sizeof misalignments[0]; ++i) {
    const uint32_t m = misalignments[i];
    char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
    char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
    char signature[VELMORA_SIGNATURE_BUFFER];
    const uint32_t keygen[] = {(uint32_t)publicKey, (uint32_t)privateKey};
    const uint32_t sign[] = {(uint32_t)privateKey, (uint32_t)message, sizeof message,
                             (uint32_t)signature};
    const uint32_t badSign[] = {(uint32_t) "too short", (uint32_t)message, sizeof message,
                                (uint32_t)signature};
    const uint32_t verify[] = {(uint32_t)publicKey, (uint32_t)message, sizeof message,
                               (uint32_t)signature};
    const uint32_t verifyOther[] = {(uint32_t)publicKey, (uint32_t)message, sizeof message - 1,
                                    (uint32_t)signature};
    Call("ECDSA_Keygen", 1, m, keygen, 2, 1);
    Call("ECDSA_Sign", 2, m, sign, 4, 1);
    Call("ECDSA_Sign, malformed key", 2, m, badSign, 4, 0);
    Call("ECDSA_Verify", 3, m, verify, 4, 1);
    Call("ECDSA_Verify, other message", 3, m, verifyOther, 4, 0);
  }
  FreeLibrary(library);
  printf("%d failures\n", failures);
  return failures == 0 ? 0 : 1;
}
