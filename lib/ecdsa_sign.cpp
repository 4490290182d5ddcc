#include <cstdint>

#include "lib/base64.h"
#include "lib/domain_parameters.h"
#include "lib/export_lock.h"
#include "lib/export_slots.h"
#include "lib/modular_arithmetic.h"
#include "lib/random_scalar.h"
#include "lib/scalar_multiply.h"
#include "lib/velmora.h"
#include "primitives/sha1.h"
#include "primitives/string_length.h"

using namespace velmora;

namespace {

// The signing itself; every way out of it leads through the wipe in ECDSA_Sign.
std::int32_t Sign(const char* privateKeyText, const void* message, std::uint32_t messageLength,
                  char* signatureText) {
  ExportSlots& w = exportSlots;
  if (StringLength(privateKeyText) != 24) return 0;
  // The decoder may write 18 bytes before its count says the text is not a key.
  if (Base64Decode(privateKeyText, w.blob) != 16) return 0;
  U128FromBytes(w.blob, w.d);
  // 0 is no key: no public key belongs to it.
  if (U128IsZero(w.d) || U128Compare(w.d, kDomainParameters.n) >= 0) return 0;

  for (;;) {
    SelectOrderModulus();
    RandomScalar(w.k);
    SelectFieldModulus();
    ScalarMultiply(w.k, kDomainParameters.G, w.productPoint);  // R
    SelectOrderModulus();
    U128Copy(w.productPoint.x, w.r);
    ModReduceOnce(w.r);
    if (U128IsZero(w.r)) continue;
    ModInverse(w.k);
    Sha1Digest(digestSlot.digest, messageLength, message);
    DigestToScalar(digestSlot.digest, w.e);  // all 160 bits, reduced mod n
    ModMul(w.d, w.r, w.s);
    ModAdd(w.s, w.e, w.s);
    ModMul(w.s, w.k, w.s);  // s = k^-1 (e + d r)
    if (!U128IsZero(w.s)) break;
  }

  U128ToBytes(w.r, w.blob);
  U128ToBytes(w.s, w.blob + 16);
  Base64Encode(w.blob, 32, signatureText);
  return 1;
}

}  // namespace

extern "C" std::int32_t VELMORA_CALL ECDSA_Sign(const char* privateKeyText, const void* message,
                                                std::uint32_t messageLength, char* signatureText) {
  if (privateKeyText == nullptr || signatureText == nullptr ||
      (message == nullptr && messageLength != 0)) {
    return 0;
  }
  const std::lock_guard lock(exportLock);
  const std::int32_t result = Sign(privateKeyText, message, messageLength, signatureText);
  ClearExportSlots();
  return result;
}
