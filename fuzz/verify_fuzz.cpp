// ECDSA_Verify with the public key text, the signature text and the message all
// taken from the input (split at the first two newlines), each in a buffer of
// exactly its size. The answer must be OpenSSL's, and no argument may change.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/verify_reference.h"
#include "lib/velmora.h"

using namespace velmora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = AsText(data, size);
  const std::string_view keyField = NextField(input);
  const std::string_view signatureField = NextField(input);
  const auto key = ExactText(keyField);
  const auto signature = ExactText(signatureField);
  const auto message = ExactBytes(input);
  const auto length = static_cast<std::uint32_t>(input.size());

  const std::int32_t result = ECDSA_Verify(key.get(), message.get(), length, signature.get());
  if (result != ReferenceVerify(key.get(), message.get(), length, signature.get())) std::abort();
  if (std::memcmp(key.get(), keyField.data(), keyField.size()) != 0 ||
      std::memcmp(signature.get(), signatureField.data(), signatureField.size()) != 0 ||
      (length != 0 && std::memcmp(message.get(), input.data(), length) != 0)) {
    std::abort();
  }
  return 0;
}
