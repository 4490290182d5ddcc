/* A host of velmora.dll built the way Microsoft's tools build one: clang for an
 * *-windows-msvc target, linked by lld-link against velmora.lib, which the
 * installed CMake package names. No C runtime and no Windows SDK: its entry
 * point is its own, and it declares the three KERNEL32 functions it calls.
 * Prints "ok" and exits 0 when the exports answer as they should, else names
 * the first that did not and exits 1. */
#include <stdint.h>

#include <velmora.h>

#define STD_OUTPUT_HANDLE ((uint32_t)-11)
__declspec(dllimport) void* __stdcall GetStdHandle(uint32_t handle);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* bytes, uint32_t count,
                                              uint32_t* written, void* overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(uint32_t status);

static void Finish(const char* line, uint32_t length, uint32_t status) {
  uint32_t written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, length, &written, 0);
  ExitProcess(status);
}

#define FAIL(text) Finish("FAIL: " text "\n", sizeof("FAIL: " text "\n") - 1, 1)

void __stdcall Start(void) {
  static const char message[] = "signed by an MSVC-style host";
  const uint32_t length = sizeof(message) - 1;
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  if (ECDSA_Keygen(publicKey, privateKey) != 1) FAIL("ECDSA_Keygen");
  if (ECDSA_Keygen(publicKey, publicKey) != 0) FAIL("ECDSA_Keygen with one buffer for both");
  if (ECDSA_Sign(privateKey, message, length, signature) != 1) FAIL("ECDSA_Sign");
  if (signature[44] != '\0' || publicKey[44] != '\0' || privateKey[24] != '\0') FAIL("text lengths");
  if (ECDSA_Verify(publicKey, message, length, signature) != 1) FAIL("ECDSA_Verify, valid");
  if (ECDSA_Verify(publicKey, message, length - 1, signature) != 0) FAIL("ECDSA_Verify, shortened");
  if (ECDSA_Sign(publicKey, message, length, signature) != 0) FAIL("ECDSA_Sign with a public key");
  Finish("ok\n", 3, 0);
}
