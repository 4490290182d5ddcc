/*
 * Derives the public key text for a private key text. The text must decode to exactly 16 bytes,
 * and the value must lie in 1..n-1. The value is then multiplied by the base point, and the
 * point's x and y (16 bytes each) are encoded as base64. The buffers are wiped on either outcome.
 */
#include "tools/velmora/public_key_of.h"

#include <cstdint>
#include <cstring>

#include "lib/field/u128_constant_time.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "lib/text/base64.h"
#include "primitives/secure_wipe.h"

namespace velmora::cli {

bool PublicKeyOf(const char* privateKeyText, char (&publicKeyText)[VELMORA_PUBLIC_KEY_BUFFER]) {
  constexpr std::uint32_t kTextLength = VELMORA_PRIVATE_KEY_BUFFER - 1;
  std::uint8_t bytes[32] = {};
  U128 d{};
  CurvePoint point{};
  bool made = std::strlen(privateKeyText) == kTextLength &&
              Base64DecodeCounted(privateKeyText, kTextLength, bytes) == 16;
  if (made) {
    U128FromBytes(bytes, d);
    // The two range tests are combined as masks rather than branches: nonzero only when d is
    // nonzero and below n.
    made = (~U128ZeroMask(d) & U128LessMask(d, kDomainParameters.n)) != 0;
  }
  if (made) {
    SelectFieldModulus();
    FixedBaseMultiply(d, point);
    U128ToBytes(point.x, bytes);
    U128ToBytes(point.y, bytes + 16);
    Base64Encode(bytes, 32, publicKeyText);
  }
  SecureWipe(bytes);
  SecureWipe(d);
  SecureWipe(point);
  return made;
}

}  // namespace velmora::cli
