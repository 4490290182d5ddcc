#pragma once

// velmora's own texts and the integers in them: base64 of 16-byte integers
// stored least significant byte first (the standard formats store them most
// significant first).

#include "lib/velmora.h"
#include "tools/velmora/formats/integers.h"

namespace velmora::formats {

// From 44-character texts; false when the text is not one.
bool PublicKeyFromText(const char* text, PointBytes& point);
bool SignatureFromText(const char* text, Integer128& r, Integer128& s);
// From the 24-character text, in constant time; false when the text is not one.
bool PrivateKeyFromText(const char* text, Integer128& d);

void PublicKeyToText(const PointBytes& point, char (&text)[VELMORA_PUBLIC_KEY_BUFFER]);
void SignatureToText(const Integer128& r, const Integer128& s,
                     char (&text)[VELMORA_SIGNATURE_BUFFER]);
// In constant time; leaves no copy of d behind.
void PrivateKeyToText(const Integer128& d, char (&text)[VELMORA_PRIVATE_KEY_BUFFER]);

}  // namespace velmora::formats
