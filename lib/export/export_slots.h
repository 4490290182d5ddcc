#pragma once

#include <cstdint>

#include "lib/field/u128.h"
#include "lib/group/curve_point.h"

namespace velmora {

// The slots the three exports work in, named after their roles in ECDSA. One
// record in the Workspace: an export may write any of them and wipes the whole
// record on its way out, so between calls it is all zero.
struct ExportSlots {
  U128 e;  // message digest mod n
  U128 k;  // nonce, then its inverse
  U128 r;
  U128 s;                         // in verification w = s^-1 after inversion
  U128 d;                         // private key
  std::uint8_t nonceEntropy[16];  // pool bytes mixed into the nonce
  CurvePoint productPoint;        // d*G, R = k*G
  CurvePoint publicPoint;         // Q decoded in verification
  // Byte form of a key or signature on its way to or from text; the decoder may
  // write 3 bytes per 4 characters (33 for 44 characters) before the count is checked.
  std::uint8_t blob[33];
};

// The Workspace's record of the exports.
extern ExportSlots& exportSlots;

// Wipes exportSlots. Each export calls it on its way out, whichever slots it
// wrote, on success and on failure.
void ClearExportSlots();

}  // namespace velmora
