#pragma once

// The public key of a private key, for a key file that does not hold it: d*G
// by the library's own constant-time multiplication, from its internal static
// library (velmora_core). The three exports cannot give it, and the shipped
// library keeps those three and no more.

#include "lib/velmora.h"

namespace velmora::cli {

// False when `privateKeyText` is no private key text of a value in 1..n-1.
bool PublicKeyOf(const char* privateKeyText, char (&publicKeyText)[VELMORA_PUBLIC_KEY_BUFFER]);

}  // namespace velmora::cli
