#pragma once

#include "lib/export/export_slots.h"
#include "lib/field/modulus.h"
#include "lib/multiply/fixed_base_multiply.h"
#include "lib/multiply/joint_multiply.h"
#include "lib/random/hmac_sha1.h"
#include "lib/random/nonce_derivation.h"
#include "lib/random/random_pool.h"

namespace velmora {

// The library's one static working area: every working value, secrets
// included, has one fixed place here and is wiped in place before the routine
// or export that wrote it returns. Each layer declares its own record beside
// its routines and reaches it through a reference of its own (activeModulus,
// fixedBaseScratch, ...), so no layer includes this header; only the Workspace
// itself and the tests that check whole records do. Between calls every record
// is zero except the random pool and the active modulus with its complement.
struct Workspace {
  ExportSlots slots;
  FixedBaseScratch fixedBase;
  JointScratch joint;
  RandomPool pool;
  NonceScratch nonce;
  HmacSha1Scratch hmac;
  Modulus modulus;
};

extern Workspace workspace;

}  // namespace velmora
