#include <cstdint>

#include "lib/export/export_entry.h"
#include "lib/export/export_epilogue.h"
#include "lib/export/export_lock.h"
#include "lib/export/export_slots.h"
#include "lib/group/domain_parameters.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "lib/random/random_pool.h"
#include "lib/random/random_scalar.h"
#include "lib/text/base64.h"
#include "lib/velmora.h"

using namespace velmora;

namespace {

// d is drawn from a freshly gathered pool, and the pool is wiped again afterwards,
// so nothing of the draw that produced a private key survives the call. Under
// the lock; not inlined, so its frames lie below the export's, where the scrub
// reaches.
__attribute__((noinline)) std::int32_t Keygen(char* publicKeyText, char* privateKeyText) {
  ExportSlots& w = exportSlots;
  RandomFill(nullptr, 0);
  SelectOrderModulus();
  RandomScalar(w.d);
  SelectFieldModulus();
  FixedBaseMultiply(w.d, w.productPoint);

  U128ToBytes(w.d, w.blob);
  Base64Encode(w.blob, 16, privateKeyText);
  U128ToBytes(w.productPoint.x, w.blob);
  U128ToBytes(w.productPoint.y, w.blob + 16);
  Base64Encode(w.blob, 32, publicKeyText);

  RandomFill(nullptr, 0);
  return 1;
}

}  // namespace

extern "C" VELMORA_REALIGNS_STACK std::int32_t VELMORA_CALL ECDSA_Keygen(char* publicKeyText,
                                                                         char* privateKeyText) {
  if (publicKeyText == nullptr || privateKeyText == nullptr || publicKeyText == privateKeyText) {
    return 0;
  }
  LockExports();
  return LeaveExport(Keygen(publicKeyText, privateKeyText));
}
