/* Loads velmora.dll, calls its three exports from two threads at once, each on
 * paths that succeed and paths that fail, and frees it: a host for a wine relay
 * trace of everything the DLL calls in the system, from its entry point to its
 * unloading.
 *
 * Prints "velmora.dll at BASE size SIZE" first, so the trace's return addresses
 * tell the DLL's calls from the host's. Exit status 0 when every call gave its
 * expected result. */
#include <stdint.h>
#include <stdio.h>
#include <windows.h>

#include "lib/velmora.h"

typedef int32_t(VELMORA_CALL* KeygenFunction)(char*, char*);
typedef int32_t(VELMORA_CALL* SignFunction)(const char*, const void*, uint32_t, char*);
typedef int32_t(VELMORA_CALL* VerifyFunction)(const char*, const void*, uint32_t, const char*);

static KeygenFunction keygen;
static SignFunction sign;
static VerifyFunction verify;

static DWORD WINAPI Work(LPVOID unused) {
  static const char message[] = "a message signed on two threads";
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  int round;
  int good = 1;
  (void)unused;
  for (round = 0; round < 3; ++round) {
    good &= keygen(publicKey, privateKey) == 1;
    good &= keygen(publicKey, publicKey) == 0;
    good &= sign(privateKey, message, sizeof message, signature) == 1;
    good &= sign("not a key", message, sizeof message, signature) == 0;
    good &= verify(publicKey, message, sizeof message, signature) == 1;
    good &= verify(publicKey, message, sizeof message - 1, signature) == 0;
    good &= verify("not a key", message, sizeof message, signature) == 0;
  }
  return good ? 0 : 1;
}

int main(void) {
  HMODULE library = LoadLibraryA("velmora.dll");
  const IMAGE_NT_HEADERS* headers;
  HANDLE threads[2];
  DWORD status[2] = {1, 1};
  int i;

  if (library == NULL) {
    printf("cannot load velmora.dll (error %lu)\n", (unsigned long)GetLastError());
    return 3;
  }
  headers = (const IMAGE_NT_HEADERS*)((const char*)library +
                                      ((const IMAGE_DOS_HEADER*)library)->e_lfanew);
  printf("velmora.dll at %p size %lx\n", (void*)library,
         (unsigned long)headers->OptionalHeader.SizeOfImage);
  fflush(stdout);
  /* Through void (*)(void), which every function type converts from without a
   * warning. */
  keygen = (KeygenFunction)(void (*)(void))GetProcAddress(library, MAKEINTRESOURCEA(1));
  sign = (SignFunction)(void (*)(void))GetProcAddress(library, MAKEINTRESOURCEA(2));
  verify = (VerifyFunction)(void (*)(void))GetProcAddress(library, MAKEINTRESOURCEA(3));
  if (keygen == NULL || sign == NULL || verify == NULL) {
    printf("velmora.dll lacks an export\n");
    return 3;
  }
  for (i = 0; i < 2; ++i) threads[i] = CreateThread(NULL, 0, Work, NULL, 0, NULL);
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (i = 0; i < 2; ++i) {
    GetExitCodeThread(threads[i], &status[i]);
    CloseHandle(threads[i]);
  }
  FreeLibrary(library);
  printf("thread results %lu %lu\n", (unsigned long)status[0], (unsigned long)status[1]);
  return status[0] == 0 && status[1] == 0 ? 0 : 1;
}
