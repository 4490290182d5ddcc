/* A host written in C: lib/velmora.h must compile as C (C99, pedantic) and the
 * exports must link by their plain names; its version macros are numbers a
 * preprocessor can compare, and the string spells them. Exit status 0 when a
 * round trip works. */
#include <stdio.h>
#include <string.h>

#include "lib/velmora.h"

#if VELMORA_VERSION_MAJOR < 1 || VELMORA_VERSION_MINOR < 0 || VELMORA_VERSION_PATCH < 0
#error "velmora.h's version macros are not numbers"
#endif

int main(void) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  static const char message[] = "signed from C";
  const uint32_t length = (uint32_t)strlen(message);
  char version[32];
  snprintf(version, sizeof version, "%d.%d.%d", VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR,
           VELMORA_VERSION_PATCH);
  if (strcmp(version, VELMORA_VERSION_STRING) != 0) {
    printf("VELMORA_VERSION_STRING is %s, the numbers say %s\n", VELMORA_VERSION_STRING, version);
    return 5;
  }
  if (ECDSA_Keygen(publicKey, privateKey) != 1) return 1;
  if (ECDSA_Sign(privateKey, message, length, signature) != 1) return 2;
  if (ECDSA_Verify(publicKey, message, length, signature) != 1) return 3;
  if (ECDSA_Verify(publicKey, message, length - 1, signature) != 0) return 4;
  puts("C host: keygen, sign, verify ok");
  return 0;
}
