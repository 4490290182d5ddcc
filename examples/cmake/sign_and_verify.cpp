// Makes a key pair, signs a message and checks the signature through the
// installed velmora.h and libvelmora. Exit status 0 when all three work.
#include <velmora.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

int main() {
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  constexpr std::string_view message = "Pay Bob 10 coins.";
  const auto length = static_cast<std::uint32_t>(message.size());

  if (ECDSA_Keygen(publicKey, privateKey) != 1) return 1;
  if (ECDSA_Sign(privateKey, message.data(), length, signature) != 1) return 1;
  if (ECDSA_Verify(publicKey, message.data(), length, signature) != 1) return 1;
  std::printf("public key %s\nsignature  %s\nvalid\n", publicKey, signature);
  return 0;
}
