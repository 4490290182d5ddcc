// ECDSA_Verify under one fixed, valid public key: the input is the signature
// text, a newline, then the message. Seeded with valid signatures, so mutations
// stay close to signatures that pass every check and reach the curve code. The
// answer must be OpenSSL's.
//
// The seeds were made with the private key of kPublicKey, UmX4cnICJukz63jvcCSWWw==
// (a test key, secret to nobody): velmora sign on each message, then the
// signature, a newline and the message as one file.

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "fuzz/verify_reference.h"
#include "lib/velmora.h"

using namespace velmora::fuzz;

namespace {

constexpr char kPublicKey[] = "aCYPOg3FVxhpZEX6sEFC+NOjYwwiQ6FELhLEn1vbag4=";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = AsText(data, size);
  const auto signature = ExactText(NextField(input));
  const auto message = ExactBytes(input);
  const auto length = static_cast<std::uint32_t>(input.size());
  const std::int32_t result = ECDSA_Verify(kPublicKey, message.get(), length, signature.get());
  if (result != ReferenceVerify(kPublicKey, message.get(), length, signature.get())) std::abort();
  return 0;
}
