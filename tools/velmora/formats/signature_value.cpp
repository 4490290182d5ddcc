/*
 * Writes and reads the two-integer SEQUENCE of a signature with the DER helpers; the reader stops
 * at its first failing step.
 */
#include "tools/velmora/formats/signature_value.h"

namespace velmora::formats {

void WriteSignatureValue(DerWriter& writer, const Integer128& r, const Integer128& s) {
  const std::size_t value = DerOpen(writer, kDerSequence);
  DerWriteUnsigned(writer, r);
  DerWriteUnsigned(writer, s);
  DerClose(writer, value);
}

Decoded ReadSignatureValue(std::span<const std::uint8_t> der, Integer128& r, Integer128& s,
                           std::string& problem) {
  DerReader input = DerReadAll(der, problem);
  DerReader value;
  // The && chain stops at the first step that fails, and nothing after it is read.
  const bool read = DerReadElement(input, kDerSequence, value) && DerReadUnsigned(value, r, "r") &&
                    DerReadUnsigned(value, s, "s") && DerReadEnd(value, "the signature") &&
                    DerReadEnd(input, "the signature");
  return read ? Decoded::ok : Decoded::malformed;
}

}  // namespace velmora::formats
