#include <cstdint>

#include "lib/export/caller_memory.h"
#include "lib/export/export_entry.h"
#include "lib/export/export_slots.h"
#include "lib/export/run_export.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "lib/random/random_pool.h"
#include "lib/random/random_scalar.h"
#include "lib/text/base64.h"
#include "lib/velmora.h"
#include "primitives/secure_wipe.h"

using namespace velmora;

namespace {

// The texts key generation gives its caller, made in the export's frame and
// written out after the lock.
struct KeygenCall {
  char publicKeyText[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKeyText[VELMORA_PRIVATE_KEY_BUFFER];
};

// d is drawn from a freshly gathered pool, and the pool is wiped again afterwards,
// so nothing of the draw that produced a private key survives the call. Under
// the lock; not inlined, so its frames lie below the export's, where the scrub
// reaches.
__attribute__((noinline)) std::int32_t Keygen(KeygenCall& call) {
  ExportSlots& w = exportSlots;
  RandomFill(nullptr, 0);
  SelectOrderModulus();
  RandomScalar(w.d);
  SelectFieldModulus();
  FixedBaseMultiply(w.d, w.productPoint);

  U128ToBytes(w.d, w.blob);
  Base64Encode(w.blob, 16, call.privateKeyText);
  U128ToBytes(w.productPoint.x, w.blob);
  U128ToBytes(w.productPoint.y, w.blob + 16);
  Base64Encode(w.blob, 32, call.publicKeyText);

  RandomFill(nullptr, 0);
  return 1;
}

}  // namespace

extern "C" VELMORA_REALIGNS_STACK std::int32_t VELMORA_CALL ECDSA_Keygen(char* publicKeyText,
                                                                         char* privateKeyText) {
  KeygenCall call;
  const bool ready =
      publicKeyText != nullptr && privateKeyText != nullptr && publicKeyText != privateKeyText;
  if (ready) {
    // Both buffers are written once before the key exists: a bad one faults
    // here, with nothing made and no lock held.
    ClearCallerBuffer(privateKeyText, sizeof call.privateKeyText);
    ClearCallerBuffer(publicKeyText, sizeof call.publicKeyText);
  }
  return RunExport(ready, call, Keygen, [&](std::int32_t) {
    CopyOut(call.privateKeyText, privateKeyText, sizeof call.privateKeyText);
    CopyOut(call.publicKeyText, publicKeyText, sizeof call.publicKeyText);
  });
}
