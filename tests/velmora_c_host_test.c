/* A host written in C: lib/velmora.h must compile as C (C99, pedantic) and the
 * exports must link by their plain names. Exit status 0 when a round trip works. */
#include <stdio.h>
#include <string.h>

#include "lib/velmora.h"

int main(void) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  static const char message[] = "signed from C";
  const uint32_t length = (uint32_t)strlen(message);
  if (ECDSA_Keygen(publicKey, privateKey) != 1) return 1;
  if (ECDSA_Sign(privateKey, message, length, signature) != 1) return 2;
  if (ECDSA_Verify(publicKey, message, length, signature) != 1) return 3;
  if (ECDSA_Verify(publicKey, message, length - 1, signature) != 0) return 4;
  puts("C host: keygen, sign, verify ok");
  return 0;
}
