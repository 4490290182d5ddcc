// ECDSA_Sign with the private key text and the message from the input (split at
// the first newline). The result must be 1 exactly for a 24-character text that
// decodes to a value d in 1..n-1, and then the signature must verify in OpenSSL
// under d*G; on 0 the signature buffer must be untouched.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/openssl_curve.h"
#include "lib/text/base64.h"
#include "lib/velmora.h"

using namespace velmora;
using namespace velmora::fuzz;

namespace {

// d, or null when the text is no private key.
BIGNUM* ReferencePrivateKey(const char* text) {
  std::uint8_t bytes[18];
  if (std::strlen(text) != 24 || Base64Decode(text, bytes) != 16) return nullptr;
  BIGNUM* d = BnFromLittleEndian(bytes);
  if (IsScalar(d)) return d;
  BN_free(d);
  return nullptr;
}

bool SignatureVerifies(const BIGNUM* d, const char* signature, const std::uint8_t* message,
                       std::size_t length) {
  std::uint8_t bytes[33];
  if (std::strlen(signature) != 44 || Base64Decode(signature, bytes) != 32) return false;
  const OpenSslCurve& c = Curve();
  BIGNUM* r = BnFromLittleEndian(bytes);
  BIGNUM* s = BnFromLittleEndian(bytes + 16);
  BIGNUM* e = DigestScalar(message, length);
  EC_POINT* q = EC_POINT_new(c.group);
  EC_POINT_mul(c.group, q, d, nullptr, nullptr, c.context);
  const bool valid = IsScalar(r) && IsScalar(s) && OpenSslVerify(q, r, s, e);
  EC_POINT_free(q);
  for (BIGNUM* v : {r, s, e}) BN_free(v);
  return valid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = AsText(data, size);
  const auto key = ExactText(NextField(input));
  const auto message = ExactBytes(input);
  const auto length = static_cast<std::uint32_t>(input.size());

  auto signature = std::make_unique<char[]>(VELMORA_SIGNATURE_BUFFER);
  std::memset(signature.get(), 0x5a, VELMORA_SIGNATURE_BUFFER);
  const std::int32_t result = ECDSA_Sign(key.get(), message.get(), length, signature.get());

  BIGNUM* d = ReferencePrivateKey(key.get());
  if (result != (d != nullptr ? 1 : 0)) std::abort();
  if (result == 1 && !SignatureVerifies(d, signature.get(), message.get(), length)) std::abort();
  if (result == 0) {
    for (int i = 0; i < VELMORA_SIGNATURE_BUFFER; ++i) {
      if (signature[i] != 0x5a) std::abort();
    }
  }
  BN_free(d);
  return 0;
}
