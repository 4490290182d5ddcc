#include <cstdint>

#include "lib/export/caller_memory.h"
#include "lib/export/export_entry.h"
#include "lib/export/export_slots.h"
#include "lib/export/run_export.h"
#include "lib/field/fixed_field.h"
#include "lib/field/modular_arithmetic.h"
#include "lib/field/u128_constant_time.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "lib/random/nonce_derivation.h"
#include "lib/random/random_pool.h"
#include "lib/text/base64.h"
#include "lib/velmora.h"
#include "primitives/declassify.h"
#include "primitives/secure_wipe.h"

using namespace velmora;

namespace {

// What signing takes from its caller and gives back, in the export's frame:
// copied in before the lock, written out after it.
struct SignCall {
  char privateKeyText[24];
  std::uint8_t digest[20];
  char signatureText[VELMORA_SIGNATURE_BUFFER];
};

// The signing itself, under the lock; every way out of it leads through
// EndLockedWork. Not inlined: its frames lie below the export's, where the
// scrub reaches.
__attribute__((noinline)) std::int32_t Sign(SignCall& call) {
  ExportSlots& w = exportSlots;
  // The decoder may write 18 bytes before its count says the text is not a key.
  const std::int32_t decoded = Base64DecodeCounted(call.privateKeyText, 24, w.blob);
  SecureWipe(call.privateKeyText);
  if (decoded != 16) return 0;
  U128FromBytes(w.blob, w.d);
  // 0 is no key: no public key belongs to it. Whether a key is refused is public.
  const std::uint32_t valid = ~U128ZeroMask(w.d) & U128LessMask(w.d, kDomainParameters.n);
  if (Declassify(valid) == 0) return 0;

  SelectOrderModulus();
  DigestToScalar(call.digest, w.e);  // all 160 bits, reduced mod n
  for (;;) {
    // k comes from d and the digest; the pool's bytes only make it unpredictable
    // to one who knows d, and nothing the pool keeps gives k without d.
    RandomFill(w.nonceEntropy, sizeof w.nonceEntropy);
    DeriveNonce(w.d, call.digest, w.nonceEntropy, w.k);
    SelectFieldModulus();
    FixedBaseMultiplyX(w.k, w.productPoint);  // R, and k^-1 in k
    SelectOrderModulus();
    U128Copy(w.productPoint.x, w.r);
    ModReduceOnce(w.r);
    // r and s are published; that one of them was 0 (about once in 2^127) is not
    // a secret of the nonce that is then thrown away.
    if (Declassify(U128ZeroMask(w.r)) != 0) continue;
    ModMul(w.d, w.r, w.s);
    ModAdd(w.s, w.e, w.s);
    ModMul(w.s, w.k, w.s);  // s = k^-1 (e + d r)
    if (Declassify(U128ZeroMask(w.s)) == 0) break;
  }

  U128ToBytes(w.r, w.blob);
  U128ToBytes(w.s, w.blob + 16);
  Base64Encode(w.blob, 32, call.signatureText);
  return 1;
}

}  // namespace

extern "C" VELMORA_REALIGNS_STACK std::int32_t VELMORA_CALL ECDSA_Sign(const char* privateKeyText,
                                                                       const void* message,
                                                                       std::uint32_t messageLength,
                                                                       char* signatureText) {
  SignCall call;
  bool ready = privateKeyText != nullptr && signatureText != nullptr &&
               (message != nullptr || messageLength == 0);
  // The message first: a fault in it finds nothing of the key copied yet.
  if (ready) {
    DigestMessage(message, messageLength, call.digest);
    ready = CopyTextIn(privateKeyText, call.privateKeyText, 24);
  }
  return RunExport(ready, call, Sign, [&](std::int32_t result) {
    if (result == 1) CopyOut(call.signatureText, signatureText, sizeof call.signatureText);
  });
}
