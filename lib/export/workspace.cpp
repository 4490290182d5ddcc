/*
 * Defines the single static Workspace and points each layer's reference at its own record inside
 * it.
 */
#include "lib/export/workspace.h"

namespace velmora {

// Zero-initialised at compile time, before any export can run.
constinit Workspace workspace{};

constinit ExportSlots& exportSlots = workspace.slots;
constinit FixedBaseScratch& fixedBaseScratch = workspace.fixedBase;
constinit JointScratch& jointScratch = workspace.joint;
constinit RandomPool& randomPool = workspace.pool;
constinit NonceScratch& nonceScratch = workspace.nonce;
constinit HmacSha1Scratch& hmacSha1Scratch = workspace.hmac;
constinit Modulus& activeModulus = workspace.modulus;

}  // namespace velmora
