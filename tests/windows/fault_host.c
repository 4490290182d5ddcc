/* velmora.dll under a host that turns an access violation into an error, as
 * Python's ctypes, Delphi or SEH code do: a vectored exception handler catches
 * the fault of a call given a bad pointer (a message at 0x10, a key text that
 * is not there, an output buffer the host cannot write) and the host goes on.
 * After each fault the DLL's image must hold no byte pattern of the private
 * key, and the next calls, from the same thread and from another, must work.
 * Exit status 0 when every case passes. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "lib/velmora.h"

static int failures = 0;

/* The fault's way back to Faults: the handler points the faulting thread at
 * ResumeAfterFault, on stack below the fault, and lets the system continue it
 * there; that jumps back to where Faults started the call. */
static void* faultReturn[5];
static volatile LONG guarding = 0;

static void ResumeAfterFault(void) {
  __builtin_longjmp(faultReturn, 1);
}

static LONG CALLBACK CatchAccessViolation(EXCEPTION_POINTERS* exception) {
  CONTEXT* context = exception->ContextRecord;
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || !guarding) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  guarding = 0;
#if defined(_WIN64)
  context->Rsp = ((context->Rsp - 1024) & ~(DWORD64)15) - 8; /* as after a call */
  context->Rip = (DWORD64)(uintptr_t)&ResumeAfterFault;
#else
  context->Esp = ((context->Esp - 1024) & ~(DWORD)15) - 4;
  context->Eip = (DWORD)(uintptr_t)&ResumeAfterFault;
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

typedef void (*Call)(void* context);

/* Runs `call`; 1 when it faulted and the handler brought the thread back. */
static __attribute__((noinline)) int Faults(Call call, void* context) {
  guarding = 1;
  if (__builtin_setjmp(faultReturn) == 0) {
    call(context);
    guarding = 0;
    return 0;
  }
  return 1;
}

/* The 16 bytes a 24-character key text holds, as the DLL decodes them. */
static int DecodeKey(const char* text, unsigned char d[16]) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  unsigned char bytes[18];
  int i;
  if (strlen(text) != 24 || strcmp(text + 22, "==") != 0) return 0;
  for (i = 0; i < 6; ++i) {
    uint32_t group = 0;
    int j;
    for (j = 0; j < 4; ++j) {
      const char c = text[4 * i + j];
      const char* at = c == '=' ? alphabet : strchr(alphabet, c);
      if (at == NULL || c == '\0') return 0;
      group = (group << 6) | (uint32_t)(at - alphabet);
    }
    bytes[3 * i] = (unsigned char)(group >> 16);
    bytes[3 * i + 1] = (unsigned char)(group >> 8);
    bytes[3 * i + 2] = (unsigned char)group;
  }
  memcpy(d, bytes, 16);
  return 1;
}

/* Searches every section of the DLL's image for d: the whole 16 bytes
 * anywhere, and in the writable sections (the library's working area among
 * them) each 4-byte limb that is not zero. Reports and counts each finding. */
static int ImageHolds(HMODULE dll, const unsigned char d[16], const char* when) {
  const unsigned char* base = (const unsigned char*)dll;
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  int found = 0, s;
  for (s = 0; s < nt->FileHeader.NumberOfSections; ++s, ++section) {
    const unsigned char* start = base + section->VirtualAddress;
    const size_t size = section->Misc.VirtualSize;
    const int writable = (section->Characteristics & IMAGE_SCN_MEM_WRITE) != 0;
    size_t at;
    int limb;
    if ((section->Characteristics & IMAGE_SCN_MEM_READ) == 0) continue;
    for (at = 0; at + 16 <= size; ++at) {
      if (memcmp(start + at, d, 16) == 0) {
        printf("FAIL %s: the key in %.8s at offset %lu\n", when, (const char*)section->Name,
               (unsigned long)at);
        ++found;
      }
    }
    for (limb = 0; writable && limb < 4; ++limb) {
      if (memcmp(d + 4 * limb, "\0\0\0\0", 4) == 0) continue;
      for (at = 0; at + 4 <= size; ++at) {
        if (memcmp(start + at, d + 4 * limb, 4) == 0) {
          printf("FAIL %s: limb %d of the key in %.8s at offset %lu\n", when, limb,
                 (const char*)section->Name, (unsigned long)at);
          ++found;
        }
      }
    }
  }
  return found;
}

/* A whole round: a key pair, a signature, its check; 1 when all worked. */
static int CallsWork(void) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER], privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  return ECDSA_Keygen(publicKey, privateKey) == 1 &&
         ECDSA_Sign(privateKey, "after the fault", 15, signature) == 1 &&
         ECDSA_Verify(publicKey, "after the fault", 15, signature) == 1;
}

static DWORD WINAPI CallsWorkThread(LPVOID result) {
  *(int*)result = CallsWork();
  return 0;
}

struct Case {
  const char* name;
  Call call;
};

/* What every case's call gets: a key pair, a page it may only read, and the
 * private key buffer a keygen case writes (to search for its key as well). */
struct Inputs {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  char* readOnly;
  char madeKey[VELMORA_PRIVATE_KEY_BUFFER];
};

static const void* const kBadPointer = (const void*)(uintptr_t)0x10;

static void SignBadMessage(void* p) {
  struct Inputs* in = p;
  ECDSA_Sign(in->privateKey, kBadPointer, 100, in->signature);
}
static void SignBadKey(void* p) {
  struct Inputs* in = p;
  ECDSA_Sign((const char*)kBadPointer, "m", 1, in->signature);
}
static void SignReadOnlySignature(void* p) {
  struct Inputs* in = p;
  ECDSA_Sign(in->privateKey, "m", 1, in->readOnly);
}
static void VerifyBadMessage(void* p) {
  struct Inputs* in = p;
  ECDSA_Verify(in->publicKey, kBadPointer, 100, in->signature);
}
static void KeygenReadOnlyPublicKey(void* p) {
  struct Inputs* in = p;
  ECDSA_Keygen(in->readOnly, in->madeKey);
}
static void KeygenReadOnlyPrivateKey(void* p) {
  struct Inputs* in = p;
  ECDSA_Keygen(in->signature, in->readOnly);
}

static const struct Case kCases[] = {
    {"ECDSA_Sign(key, (void*)0x10, 100, sig)", SignBadMessage},
    {"ECDSA_Sign with the key text at 0x10", SignBadKey},
    {"ECDSA_Sign into a read-only signature buffer", SignReadOnlySignature},
    {"ECDSA_Verify(pub, (void*)0x10, 100, sig)", VerifyBadMessage},
    {"ECDSA_Keygen into a read-only public key buffer", KeygenReadOnlyPublicKey},
    {"ECDSA_Keygen into a read-only private key buffer", KeygenReadOnlyPrivateKey},
};

int main(void) {
  const HMODULE dll = GetModuleHandleA("velmora.dll");
  struct Inputs in;
  size_t c;
  if (dll == NULL) {
    printf("FAIL velmora.dll is not loaded\n");
    return 1;
  }
  memset(&in, 0, sizeof in);
  in.readOnly = VirtualAlloc(NULL, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
  if (in.readOnly == NULL || AddVectoredExceptionHandler(1, CatchAccessViolation) == NULL) {
    printf("FAIL cannot set up the host\n");
    return 1;
  }
  for (c = 0; c < sizeof kCases / sizeof kCases[0]; ++c) {
    const struct Case* k = &kCases[c];
    unsigned char d[16];
    HANDLE thread;
    int fromAnother = 0;
    const int failuresBefore = failures;
    if (ECDSA_Keygen(in.publicKey, in.privateKey) != 1 ||
        ECDSA_Sign(in.privateKey, "m", 1, in.signature) != 1 || !DecodeKey(in.privateKey, d)) {
      printf("FAIL %s: no key pair to start from\n", k->name);
      return 1;
    }
    memset(in.madeKey, 0, sizeof in.madeKey);
    if (!Faults(k->call, &in)) {
      printf("FAIL %s: did not fault\n", k->name);
      ++failures;
      continue;
    }
    /* A key left in the image means the fault came while the call held the
     * lock: calling again would never return. */
    if (ImageHolds(dll, d, k->name) != 0) return 1;
    if (DecodeKey(in.madeKey, d) && ImageHolds(dll, d, k->name) != 0) return 1;
    if (!CallsWork()) {
      printf("FAIL %s: the next calls from the same thread failed\n", k->name);
      ++failures;
    }
    thread = CreateThread(NULL, 0, CallsWorkThread, &fromAnother, 0, NULL);
    if (thread == NULL) {
      printf("FAIL cannot start a thread\n");
      return 1;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (!fromAnother) {
      printf("FAIL %s: the next calls from another thread failed\n", k->name);
      ++failures;
    }
    if (failures == failuresBefore) {
      printf("%s: caught; the image holds no key; the next calls work\n", k->name);
    }
  }
  printf("%s: %d failures\n", failures ? "FAIL" : "ok", failures);
  return failures != 0;
}
