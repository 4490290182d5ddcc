/*
 * Writes and reads a SubjectPublicKeyInfo: one SEQUENCE holding the algorithm element, handled by
 * WriteEcAlgorithm and ReadEcAlgorithm, and then a BIT STRING with the encoded point.
 */
#include "tools/velmora/formats/public_key_info.h"

#include "tools/velmora/formats/curve_parameters.h"

namespace velmora::formats {

void WritePublicKeyInfo(DerWriter& writer, const PointBytes& point) {
  // DerClose uses the position DerOpen returns to finish the sequence once its contents are
  // written, so the two writes between them keep their order.
  const std::size_t info = DerOpen(writer, kDerSequence);
  WriteEcAlgorithm(writer);
  std::uint8_t encoded[33];
  EncodePoint(point, encoded);
  DerWriteBitString(writer, encoded);
  DerClose(writer, info);
}

Decoded ReadPublicKeyInfo(std::span<const std::uint8_t> der, PointBytes& point,
                          std::string& problem) {
  DerReader input = DerReadAll(der, problem);
  DerReader info;
  if (!DerReadElement(input, kDerSequence, info)) return Decoded::malformed;
  const Decoded algorithm = ReadEcAlgorithm(info);
  // A non-ok result from ReadEcAlgorithm is passed on as it is, keeping its kind.
  if (algorithm != Decoded::ok) return algorithm;
  std::span<const std::uint8_t> bits;
  // Both ends are checked, so no bytes may follow the BIT STRING inside the sequence, nor the
  // sequence inside `der`.
  if (!DerReadBitString(info, bits) || !DerReadEnd(info, "the SubjectPublicKeyInfo") ||
      !DerReadEnd(input, "the SubjectPublicKeyInfo")) {
    return Decoded::malformed;
  }
  std::string pointProblem;
  const Decoded decoded = DecodePoint(bits, point, pointProblem);
  // `problem` is set only for a bad point; the other failures return without touching it here.
  if (decoded != Decoded::ok) problem = "its public key is " + pointProblem;
  return decoded;
}

}  // namespace velmora::formats
