/* velmora.dll as a 32-bit Windows host meets it: each export called from
 * assembly with chosen values in the registers the callee must preserve (ebx,
 * esi, edi, ebp) and a marker in every register it may change (ecx, edx,
 * xmm0-xmm7), then every register read right after it returns. The preserved
 * ones must hold the host's values again, the stack pointer must have risen by
 * exactly the __stdcall arguments' bytes, and the others must hold nothing: the
 * epilogue zeroes them, so neither the host's marker nor any byte of the
 * library may be left there. eax is the result. The calls alternate between a
 * 16-byte aligned stack and one at 4 modulo 16, as an MSVC or Delphi caller
 * leaves it. Exit status 0 when every call passes. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "lib/velmora.h"

/* The field order is the assembly's. */
struct Capture {
  uint32_t function;      /* 0 */
  uint32_t arguments[4];  /* 4 */
  uint32_t count;         /* 20: arguments pushed */
  uint32_t padding;       /* 24: bytes below a 16-byte boundary before the pushes */
  uint32_t savedIn[4];    /* 28: ebx, esi, edi, ebp */
  uint32_t result;        /* 44: eax */
  uint32_t scratch[2];    /* 48: ecx, edx */
  uint32_t savedOut[4];   /* 56 */
  uint32_t stackAtCall;   /* 72 */
  uint32_t stackAfter;    /* 76 */
  uint32_t hasSse;        /* 80 */
  uint32_t hostStack;     /* 84: the host's own stack pointer, kept across the call */
  uint8_t vectors[8][16]; /* 88: xmm0-xmm7, the marker before the call, what is left after */
};

struct Capture velmora_capture;
void velmora_capture_call(void);

static const uint32_t kScratchMarker = 0xa5a5a5a5u;

__asm__(
    ".text\n"
    ".p2align 4\n"
    ".globl _velmora_capture_call\n"
    "_velmora_capture_call:\n"
    "  pushl %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
    "  movl %esp, _velmora_capture+84\n"
    "  movl $_velmora_capture, %eax\n"
    "  andl $-16, %esp\n"
    "  subl 24(%eax), %esp\n"
    "  movl 20(%eax), %ecx\n"
    "1:\n"
    "  testl %ecx, %ecx\n"
    "  jz 2f\n"
    "  decl %ecx\n"
    "  pushl 4(%eax,%ecx,4)\n"
    "  jmp 1b\n"
    "2:\n"
    "  cmpl $0, 80(%eax)\n"
    "  je 3f\n"
    "  movups 88(%eax), %xmm0\n  movups 104(%eax), %xmm1\n  movups 120(%eax), %xmm2\n"
    "  movups 136(%eax), %xmm3\n  movups 152(%eax), %xmm4\n  movups 168(%eax), %xmm5\n"
    "  movups 184(%eax), %xmm6\n  movups 200(%eax), %xmm7\n"
    "3:\n"
    "  movl 28(%eax), %ebx\n  movl 32(%eax), %esi\n  movl 36(%eax), %edi\n  movl 40(%eax), %ebp\n"
    "  movl $0xa5a5a5a5, %ecx\n  movl $0xa5a5a5a5, %edx\n"
    "  movl %esp, 72(%eax)\n"
    "  call *(%eax)\n"
    "  movl %eax, _velmora_capture+44\n"
    "  movl %esp, _velmora_capture+76\n"
    "  movl %ecx, _velmora_capture+48\n  movl %edx, _velmora_capture+52\n"
    "  movl %ebx, _velmora_capture+56\n  movl %esi, _velmora_capture+60\n"
    "  movl %edi, _velmora_capture+64\n  movl %ebp, _velmora_capture+68\n"
    "  cmpl $0, _velmora_capture+80\n"
    "  je 4f\n"
    "  movups %xmm0, _velmora_capture+88\n  movups %xmm1, _velmora_capture+104\n"
    "  movups %xmm2, _velmora_capture+120\n  movups %xmm3, _velmora_capture+136\n"
    "  movups %xmm4, _velmora_capture+152\n  movups %xmm5, _velmora_capture+168\n"
    "  movups %xmm6, _velmora_capture+184\n  movups %xmm7, _velmora_capture+200\n"
    "4:\n"
    "  movl _velmora_capture+84, %esp\n"
    "  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n"
    "  ret\n");

static const char* const kSavedNames[4] = {"ebx", "esi", "edi", "ebp"};
static const char* const kScratchNames[2] = {"ecx", "edx"};

static int failures = 0;
static int calls = 0;

typedef void (*Function)(void);

static uint32_t Call(const char* name, Function function, uint32_t misalignment, uint32_t count,
                     uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  int i, j;
  memset(&velmora_capture, 0, sizeof velmora_capture);
  memcpy(&velmora_capture.function, &function, sizeof function);
  velmora_capture.arguments[0] = a0;
  velmora_capture.arguments[1] = a1;
  velmora_capture.arguments[2] = a2;
  velmora_capture.arguments[3] = a3;
  velmora_capture.count = count;
  velmora_capture.padding = (uint32_t)(-(int32_t)(misalignment + 4 * count)) & 15u;
  for (i = 0; i < 4; ++i) velmora_capture.savedIn[i] = 0x5b5b0001u + (uint32_t)i * 0x01010101u;
  velmora_capture.hasSse = __builtin_cpu_supports("sse") ? 1 : 0;
  memset(velmora_capture.vectors, 0xa5, sizeof velmora_capture.vectors);
  velmora_capture_call();
  ++calls;

  if (velmora_capture.stackAtCall % 16 != misalignment) {
    printf("FAIL %s: the host called with the stack at %u modulo 16, not %u\n", name,
           (unsigned)(velmora_capture.stackAtCall % 16), (unsigned)misalignment);
    ++failures;
  }
  if (velmora_capture.stackAfter - velmora_capture.stackAtCall != 4 * count) {
    printf("FAIL %s: the stack pointer rose by %d bytes, not the arguments' %u\n", name,
           (int)(velmora_capture.stackAfter - velmora_capture.stackAtCall), (unsigned)(4 * count));
    ++failures;
  }
  for (i = 0; i < 4; ++i) {
    if (velmora_capture.savedOut[i] != velmora_capture.savedIn[i]) {
      printf("FAIL %s: %s not preserved (%08lx, was %08lx)\n", name, kSavedNames[i],
             (unsigned long)velmora_capture.savedOut[i], (unsigned long)velmora_capture.savedIn[i]);
      ++failures;
    }
  }
  for (i = 0; i < 2; ++i) {
    if (velmora_capture.scratch[i] != 0) {
      printf("FAIL %s: %s holds %08lx after the call%s\n", name, kScratchNames[i],
             (unsigned long)velmora_capture.scratch[i],
             velmora_capture.scratch[i] == kScratchMarker ? " (the host's marker)" : "");
      ++failures;
    }
  }
  for (i = 0; velmora_capture.hasSse && i < 8; ++i) {
    for (j = 0; j < 16; ++j) {
      if (velmora_capture.vectors[i][j] != 0) {
        printf("FAIL %s: xmm%d holds data after the call\n", name, i);
        ++failures;
        break;
      }
    }
  }
  return velmora_capture.result;
}

#define ARG(p) ((uint32_t)(uintptr_t)(p))

static void Expect(const char* name, uint32_t result, uint32_t expected) {
  if (result != expected) {
    printf("FAIL %s returned %u, not %u\n", name, (unsigned)result, (unsigned)expected);
    ++failures;
  }
}

int main(void) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  /* Longer than a SHA-1 block, so the message is compressed in the loop that
   * the SHA extensions run where the processor has them. */
  static char message[300];
  const uint32_t length = sizeof message;
  int round;
  memset(message, 'r', sizeof message);
  /* Failing calls too: those that reach the work, and those refused before it
   * (a null pointer, one buffer for both keys, a null message with a length),
   * which leave through the same epilogue. */
  for (round = 0; round < 4; ++round) {
    const uint32_t m = round % 2 == 0 ? 0 : 4;
    Expect(
        "ECDSA_Keygen",
        Call("ECDSA_Keygen", (Function)&ECDSA_Keygen, m, 2, ARG(publicKey), ARG(privateKey), 0, 0),
        1);
    Expect("ECDSA_Sign",
           Call("ECDSA_Sign", (Function)&ECDSA_Sign, m, 4, ARG(privateKey), ARG(message), length,
                ARG(signature)),
           1);
    Expect("ECDSA_Verify",
           Call("ECDSA_Verify", (Function)&ECDSA_Verify, m, 4, ARG(publicKey), ARG(message), length,
                ARG(signature)),
           1);
    Expect("ECDSA_Sign, malformed key",
           Call("ECDSA_Sign, malformed key", (Function)&ECDSA_Sign, m, 4, ARG("not a key"),
                ARG(message), length, ARG(signature)),
           0);
    Expect("ECDSA_Verify, other message",
           Call("ECDSA_Verify, other message", (Function)&ECDSA_Verify, m, 4, ARG(publicKey),
                ARG(message), length - 1, ARG(signature)),
           0);
    Expect("ECDSA_Keygen, null public key",
           Call("ECDSA_Keygen, null public key", (Function)&ECDSA_Keygen, m, 2, 0, ARG(privateKey),
                0, 0),
           0);
    Expect("ECDSA_Keygen, one buffer twice",
           Call("ECDSA_Keygen, one buffer twice", (Function)&ECDSA_Keygen, m, 2, ARG(publicKey),
                ARG(publicKey), 0, 0),
           0);
    Expect("ECDSA_Sign, null signature",
           Call("ECDSA_Sign, null signature", (Function)&ECDSA_Sign, m, 4, ARG(privateKey),
                ARG(message), length, 0),
           0);
    Expect("ECDSA_Sign, null message with a length",
           Call("ECDSA_Sign, null message with a length", (Function)&ECDSA_Sign, m, 4,
                ARG(privateKey), 0, length, ARG(signature)),
           0);
    Expect("ECDSA_Verify, null key",
           Call("ECDSA_Verify, null key", (Function)&ECDSA_Verify, m, 4, 0, ARG(message), length,
                ARG(signature)),
           0);
  }
  printf("%s: %d calls, %d failures; xmm0-xmm7 %s\n", failures ? "FAIL" : "ok", calls, failures,
         velmora_capture.hasSse ? "read" : "absent (no SSE)");
  return failures != 0;
}
