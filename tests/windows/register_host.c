/* velmora.dll as a Win64 host meets it: each export called with chosen values in
 * the registers the callee must preserve (rbx, rbp, rdi, rsi, r12-r15,
 * xmm6-xmm15), then every register read right after it returns. Those must hold
 * the host's values again; the others (rcx, rdx, r8-r11, xmm0-xmm5 and the upper
 * halves of ymm0-ymm15) must hold nothing of the library: the epilogue zeroes
 * them, so any nonzero byte there fails. Exit status 0 when every call passes. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "lib/velmora.h"

/* The field order is the assembly's. */
struct Capture {
  /* Code address of the export to run; Call fills it by copying the pointer's bytes, and the
     assembly calls through it with `call *(%rax)`. */
  uint64_t function;       /* 0 */
  /* Loaded into rcx, rdx, r8 and r9 just before the call, so the first four Win64 integer
     arguments; unused slots stay zero. */
  uint64_t arguments[4];   /* 8: rcx, rdx, r8, r9 */
  /* Written into the callee-saved registers before the call; compared against savedOut afterwards. */
  uint64_t savedIn[8];     /* 40: rbx, rbp, rdi, rsi, r12, r13, r14, r15 */
  uint64_t result;         /* 104: rax */
  /* Values left in the volatile integer registers after the return; Call requires every one to be
     zero. */
  uint64_t scratch[6];     /* 112: rcx, rdx, r8, r9, r10, r11 */
  /* The callee-saved registers as read right after the return, in savedIn's order. */
  uint64_t savedOut[8];    /* 160 */
  /* Nonzero only when the processor has AVX; the assembly skips every vextractf128 when it is
     zero, because those instructions need AVX. */
  uint64_t readUpper;      /* 224 */
  /* Only holds xmmIn at offset 240, where the assembly's fixed offsets expect it. */
  uint64_t padding;        /* 232 */
  uint8_t xmmIn[10][16];   /* 240: xmm6-xmm15 at the call */
  /* Entry N takes xmmN in bytes 0-15 (offset 400 + 32N) and, with AVX, the upper half of ymmN in
     bytes 16-31; without AVX the upper bytes stay at the zero Call wrote. */
  uint8_t vectors[16][32]; /* 400: xmm0-xmm15, and the upper halves of ymm0-ymm15 */
};

/* The one block that Call and the assembly share, found by symbol name; each Call overwrites all
   of it, so only one call may run through it at a time. */
struct Capture velmora_capture;
/* Takes no arguments and reads and writes only velmora_capture; it saves and restores the host's
   own rbx-r15 and xmm6-xmm15 around the export. */
void velmora_capture_call(void);

/* Eight pushes and the return address make 72 bytes; 200 more hold xmm6-xmm15
 * and the callee's 32-byte home area and align the call. */
__asm__(
    ".text\n"
    ".p2align 4\n"
    "velmora_capture_call:\n"
    "  push %rbx\n  push %rbp\n  push %rdi\n  push %rsi\n"
    "  push %r12\n  push %r13\n  push %r14\n  push %r15\n"
    "  sub $200, %rsp\n"
    "  movdqu %xmm6, 32(%rsp)\n  movdqu %xmm7, 48(%rsp)\n  movdqu %xmm8, 64(%rsp)\n"
    "  movdqu %xmm9, 80(%rsp)\n  movdqu %xmm10, 96(%rsp)\n  movdqu %xmm11, 112(%rsp)\n"
    "  movdqu %xmm12, 128(%rsp)\n  movdqu %xmm13, 144(%rsp)\n  movdqu %xmm14, 160(%rsp)\n"
    "  movdqu %xmm15, 176(%rsp)\n"
    "  lea velmora_capture(%rip), %rax\n"
    "  mov 40(%rax), %rbx\n  mov 48(%rax), %rbp\n  mov 56(%rax), %rdi\n  mov 64(%rax), %rsi\n"
    "  mov 72(%rax), %r12\n  mov 80(%rax), %r13\n  mov 88(%rax), %r14\n  mov 96(%rax), %r15\n"
    "  movdqu 240(%rax), %xmm6\n  movdqu 256(%rax), %xmm7\n  movdqu 272(%rax), %xmm8\n"
    "  movdqu 288(%rax), %xmm9\n  movdqu 304(%rax), %xmm10\n  movdqu 320(%rax), %xmm11\n"
    "  movdqu 336(%rax), %xmm12\n  movdqu 352(%rax), %xmm13\n  movdqu 368(%rax), %xmm14\n"
    "  movdqu 384(%rax), %xmm15\n"
    "  mov 8(%rax), %rcx\n  mov 16(%rax), %rdx\n  mov 24(%rax), %r8\n  mov 32(%rax), %r9\n"
    "  call *(%rax)\n"
    "  mov %rax, velmora_capture+104(%rip)\n"
    "  mov %rcx, velmora_capture+112(%rip)\n  mov %rdx, velmora_capture+120(%rip)\n"
    "  mov %r8, velmora_capture+128(%rip)\n  mov %r9, velmora_capture+136(%rip)\n"
    "  mov %r10, velmora_capture+144(%rip)\n  mov %r11, velmora_capture+152(%rip)\n"
    "  mov %rbx, velmora_capture+160(%rip)\n  mov %rbp, velmora_capture+168(%rip)\n"
    "  mov %rdi, velmora_capture+176(%rip)\n  mov %rsi, velmora_capture+184(%rip)\n"
    "  mov %r12, velmora_capture+192(%rip)\n  mov %r13, velmora_capture+200(%rip)\n"
    "  mov %r14, velmora_capture+208(%rip)\n  mov %r15, velmora_capture+216(%rip)\n"
    "  movdqu %xmm0, velmora_capture+400(%rip)\n  movdqu %xmm1, velmora_capture+432(%rip)\n"
    "  movdqu %xmm2, velmora_capture+464(%rip)\n  movdqu %xmm3, velmora_capture+496(%rip)\n"
    "  movdqu %xmm4, velmora_capture+528(%rip)\n  movdqu %xmm5, velmora_capture+560(%rip)\n"
    "  movdqu %xmm6, velmora_capture+592(%rip)\n  movdqu %xmm7, velmora_capture+624(%rip)\n"
    "  movdqu %xmm8, velmora_capture+656(%rip)\n  movdqu %xmm9, velmora_capture+688(%rip)\n"
    "  movdqu %xmm10, velmora_capture+720(%rip)\n  movdqu %xmm11, velmora_capture+752(%rip)\n"
    "  movdqu %xmm12, velmora_capture+784(%rip)\n  movdqu %xmm13, velmora_capture+816(%rip)\n"
    "  movdqu %xmm14, velmora_capture+848(%rip)\n  movdqu %xmm15, velmora_capture+880(%rip)\n"
    "  cmpq $0, velmora_capture+224(%rip)\n"
    "  je 1f\n"
    "  vextractf128 $1, %ymm0, velmora_capture+416(%rip)\n"
    "  vextractf128 $1, %ymm1, velmora_capture+448(%rip)\n"
    "  vextractf128 $1, %ymm2, velmora_capture+480(%rip)\n"
    "  vextractf128 $1, %ymm3, velmora_capture+512(%rip)\n"
    "  vextractf128 $1, %ymm4, velmora_capture+544(%rip)\n"
    "  vextractf128 $1, %ymm5, velmora_capture+576(%rip)\n"
    "  vextractf128 $1, %ymm6, velmora_capture+608(%rip)\n"
    "  vextractf128 $1, %ymm7, velmora_capture+640(%rip)\n"
    "  vextractf128 $1, %ymm8, velmora_capture+672(%rip)\n"
    "  vextractf128 $1, %ymm9, velmora_capture+704(%rip)\n"
    "  vextractf128 $1, %ymm10, velmora_capture+736(%rip)\n"
    "  vextractf128 $1, %ymm11, velmora_capture+768(%rip)\n"
    "  vextractf128 $1, %ymm12, velmora_capture+800(%rip)\n"
    "  vextractf128 $1, %ymm13, velmora_capture+832(%rip)\n"
    "  vextractf128 $1, %ymm14, velmora_capture+864(%rip)\n"
    "  vextractf128 $1, %ymm15, velmora_capture+896(%rip)\n"
    "1:\n"
    "  movdqu 32(%rsp), %xmm6\n  movdqu 48(%rsp), %xmm7\n  movdqu 64(%rsp), %xmm8\n"
    "  movdqu 80(%rsp), %xmm9\n  movdqu 96(%rsp), %xmm10\n  movdqu 112(%rsp), %xmm11\n"
    "  movdqu 128(%rsp), %xmm12\n  movdqu 144(%rsp), %xmm13\n  movdqu 160(%rsp), %xmm14\n"
    "  movdqu 176(%rsp), %xmm15\n"
    "  add $200, %rsp\n"
    "  pop %r15\n  pop %r14\n  pop %r13\n  pop %r12\n"
    "  pop %rsi\n  pop %rdi\n  pop %rbp\n  pop %rbx\n"
    "  ret\n");

/* Indexed like savedIn and savedOut. */
static const char* const kSavedNames[8] = {"rbx", "rbp", "rdi", "rsi", "r12", "r13", "r14", "r15"};
/* Indexed like scratch. */
static const char* const kScratchNames[6] = {"rcx", "rdx", "r8", "r9", "r10", "r11"};

/* Counts every mismatch that Call finds and every refused case that returns 1; main's exit status
   is nonzero when any occurred. */
static int failures = 0;

typedef void (*Function)(void);

/* Runs one export through velmora_capture_call, prints each register rule it breaks, and returns
   the low 32 bits of rax, which hold the export's int32_t result. */
static int32_t Call(const char* name, Function function, uint64_t a0, uint64_t a1, uint64_t a2,
                    uint64_t a3) {
  int i, j;
  /* Clearing first keeps values from an earlier call out of the checks and leaves the ymm upper
     halves at zero when AVX is absent. */
  memset(&velmora_capture, 0, sizeof velmora_capture);
  memcpy(&velmora_capture.function, &function, sizeof function);
  velmora_capture.arguments[0] = a0;
  velmora_capture.arguments[1] = a1;
  velmora_capture.arguments[2] = a2;
  velmora_capture.arguments[3] = a3;
  /* A different value per register (rbx gets 0x5b5b5b5b00000001, r15 gets ...08), so two registers
     swapped in the callee's restore are caught as well. */
  for (i = 0; i < 8; ++i) velmora_capture.savedIn[i] = 0x5b5b5b5b00000001ull + (uint64_t)i;
  /* xmm6 gets sixteen 0x60 bytes, up to 0x69 for xmm15, so each register is told apart in the same
     way. */
  for (i = 0; i < 10; ++i) memset(velmora_capture.xmmIn[i], 0x60 + i, 16);
  velmora_capture.readUpper = __builtin_cpu_supports("avx") ? 1 : 0;
  velmora_capture_call();

  for (i = 0; i < 8; ++i) {
    if (velmora_capture.savedOut[i] != velmora_capture.savedIn[i]) {
      printf("FAIL %s: %s not preserved\n", name, kSavedNames[i]);
      ++failures;
    }
  }
  /* Only the low 16 bytes are compared; the upper halves of ymm6-ymm15 are checked for zero below. */
  for (i = 6; i < 16; ++i) {
    if (memcmp(velmora_capture.vectors[i], velmora_capture.xmmIn[i - 6], 16) != 0) {
      printf("FAIL %s: xmm%d not preserved\n", name, i);
      ++failures;
    }
  }
  /* Unlike the callee-saved registers, these must hold zero and not their values from before the
     call; rax is the result and is not checked. */
  for (i = 0; i < 6; ++i) {
    if (velmora_capture.scratch[i] != 0) {
      printf("FAIL %s: %s holds %016llx after the call\n", name, kScratchNames[i],
             (unsigned long long)velmora_capture.scratch[i]);
      ++failures;
    }
  }
  /* Checks the low halves of xmm0-xmm5 and the upper halves of all sixteen ymm registers; the
     break reports each register at most once. */
  for (i = 0; i < 16; ++i) {
    for (j = 0; j < 32; ++j) {
      const int low = j < 16;
      if (low && i >= 6) continue; /* xmm6-xmm15 are the host's */
      if (velmora_capture.vectors[i][j] != 0) {
        printf("FAIL %s: %s%d holds data after the call\n", name, low ? "xmm" : "upper half of ymm",
               i);
        ++failures;
        break;
      }
    }
  }
  return (int32_t)velmora_capture.result;
}

/* Pointer to a 64-bit argument slot by way of uintptr_t. */
#define ARG(p) ((uint64_t)(uintptr_t)(p))

int main(void) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  static const char message[] = "registers after the call";
  const uint64_t length = sizeof message - 1;
  /* Argument sets that the exports must return 0 for; these cases check that the register rules
     also hold on that path. */
  const struct Refused {
    const char* name;
    Function function;
    uint64_t arguments[4];
  } refused[] = {
      {"ECDSA_Keygen, null public key", (Function)&ECDSA_Keygen, {0, ARG(privateKey), 0, 0}},
      {"ECDSA_Keygen, one buffer twice",
       (Function)&ECDSA_Keygen,
       {ARG(publicKey), ARG(publicKey), 0, 0}},
      {"ECDSA_Sign, null signature",
       (Function)&ECDSA_Sign,
       {ARG(privateKey), ARG(message), length, 0}},
      {"ECDSA_Sign, null message with a length",
       (Function)&ECDSA_Sign,
       {ARG(privateKey), 0, length, ARG(signature)}},
      {"ECDSA_Verify, null key",
       (Function)&ECDSA_Verify,
       {0, ARG(message), length, ARG(signature)}},
  };
  size_t i;
  int round;
  /* Each round makes a fresh key pair in the same buffers and repeats every check. */
  for (round = 0; round < 3; ++round) {
    /* A failed keygen, sign or verify ends the run, because the later calls use that call's
       output. */
    if (Call("ECDSA_Keygen", (Function)&ECDSA_Keygen, ARG(publicKey), ARG(privateKey), 0, 0) != 1) {
      printf("FAIL ECDSA_Keygen returned 0\n");
      return 1;
    }
    if (Call("ECDSA_Sign", (Function)&ECDSA_Sign, ARG(privateKey), ARG(message), length,
             ARG(signature)) != 1) {
      printf("FAIL ECDSA_Sign returned 0\n");
      return 1;
    }
    if (Call("ECDSA_Verify", (Function)&ECDSA_Verify, ARG(publicKey), ARG(message), length,
             ARG(signature)) != 1) {
      printf("FAIL ECDSA_Verify returned 0\n");
      return 1;
    }
    /* Refused before any work, through the same epilogue. */
    for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
      const struct Refused* r = &refused[i];
      /* A refused case that returns 1 counts once more, on top of any register failures Call
         already counted. */
      if (Call(r->name, r->function, r->arguments[0], r->arguments[1], r->arguments[2],
               r->arguments[3]) != 0) {
        printf("FAIL %s returned 1\n", r->name);
        ++failures;
      }
    }
  }
  /* Says whether the upper halves were actually read or stayed zero for lack of AVX. */
  printf("%s: %d failures; upper halves of ymm %s\n", failures ? "FAIL" : "ok", failures,
         __builtin_cpu_supports("avx") ? "read" : "absent (no AVX)");
  return failures != 0;
}
