/*
 * Wipes the exports' shared slot record in place with SecureWipe.
 */
#include "lib/export/export_slots.h"

#include "primitives/secure_wipe.h"

namespace velmora {

void ClearExportSlots() {
  SecureWipe(exportSlots);
}

}  // namespace velmora
