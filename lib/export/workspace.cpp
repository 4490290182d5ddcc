#include "lib/export/workspace.h"

namespace velmora {

constinit Workspace workspace{};

constinit ExportSlots& exportSlots = workspace.slots;
constinit CurveScratch& curveScratch = workspace.curve;
constinit RandomPool& randomPool = workspace.pool;
constinit NonceScratch& nonceScratch = workspace.nonce;
constinit HmacSha1Scratch& hmacSha1Scratch = workspace.hmac;
constinit ModularScratch& modularScratch = workspace.modular;

}  // namespace velmora
