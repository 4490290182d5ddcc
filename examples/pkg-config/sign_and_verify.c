/* Makes a key pair, signs a message and checks the signature through the
 * installed velmora.h and libvelmora, built with pkg-config:
 *   cc sign_and_verify.c $(pkg-config --cflags --libs velmora) -o sign_and_verify
 * To run it, the loader must find libvelmora.so.1: after an install into a
 * system prefix run `sudo ldconfig` once; for a tree installed elsewhere run
 *   LD_LIBRARY_PATH=$(pkg-config --variable=libdir velmora) ./sign_and_verify
 * or add -Wl,-rpath,$(pkg-config --variable=libdir velmora) to the line above.
 * Exit status 0 when all three work. */
#include <stdio.h>
#include <string.h>
#include <velmora.h>

int main(void) {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  static const char message[] = "Pay Bob 10 coins.";
  const uint32_t length = (uint32_t)strlen(message);

  if (ECDSA_Keygen(publicKey, privateKey) != 1) return 1;
  if (ECDSA_Sign(privateKey, message, length, signature) != 1) return 1;
  if (ECDSA_Verify(publicKey, message, length, signature) != 1) return 1;
  printf("public key %s\nsignature  %s\nvalid\n", publicKey, signature);
  return 0;
}
