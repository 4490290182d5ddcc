/*
 * Defines the library's single static workspace and the routine that wipes every export slot in
 * place, except the digest.
 */
#include "lib/workspace.h"

#include "primitives/secure_wipe.h"

namespace velmora {

Workspace workspace;

void ClearExportSlots() {
  Workspace& w = workspace;
  SecureWipe(w.e);
  SecureWipe(w.k);
  SecureWipe(w.u1);
  SecureWipe(w.u2);
  SecureWipe(w.r);
  SecureWipe(w.s);
  SecureWipe(w.d);
  SecureWipe(w.productPoint);
  SecureWipe(w.sumPoint);
  SecureWipe(w.publicPoint);
  SecureWipe(w.blob);
}

}  // namespace velmora
