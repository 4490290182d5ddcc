/* Signing makes no system call once the random pool has its seed: 1,000
 * signatures between two marks (writes to descriptor -1) that
 * tests/sign_system_calls_test.sh looks between in strace's record of the run. */
#include <unistd.h>

#include "lib/velmora.h"

int main(void) {
  static const char message[] = "signed a thousand times";
  const unsigned length = sizeof message - 1;
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER], privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  int i;
  if (ECDSA_Keygen(publicKey, privateKey) != 1) return 1;
  /* Keygen leaves the pool wiped: this signature's draw gathers a seed. */
  if (ECDSA_Sign(privateKey, message, length, signature) != 1) return 1;
  if (write(-1, "begin", 5) != -1) return 1;
  for (i = 0; i < 1000; ++i) {
    if (ECDSA_Sign(privateKey, message, length, signature) != 1) return 1;
  }
  if (write(-1, "end", 3) != -1) return 1;
  return ECDSA_Verify(publicKey, message, length, signature) == 1 ? 0 : 1;
}
