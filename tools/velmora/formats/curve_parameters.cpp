/*
 * Writes velmora's curve as explicit DER ECParameters inside an id-ecPublicKey
 * AlgorithmIdentifier, and reads such structures back, accepting them only when every value
 * matches kCurve. Reading walks the DER with the DerReader functions in a fixed order: field,
 * coefficients a and b, base point, order, then an optional cofactor. A structural error returns
 * malformed, and a value that differs from ours returns foreign with a sentence in the reader's
 * problem string. Values are 16-byte big-endian integers, so an uncompressed point is 33 bytes,
 * and DecodePoint with IsOnCurveVar checks a public point against the curve equation.
 */
#include "tools/velmora/formats/curve_parameters.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "tools/velmora/formats/known_identifiers.h"
#include "tools/velmora/formats/public_arithmetic.h"

namespace velmora::formats {
namespace {

constexpr std::uint8_t kEcPublicKey[] = {0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01};
constexpr std::uint8_t kPrimeField[] = {0x2a, 0x86, 0x48, 0xce, 0x3d, 0x01, 0x01};
constexpr std::uint8_t kBinaryField[] = {0x2a, 0x86, 0x48, 0xce, 0x3d, 0x01, 0x02};

// Two empty spans count as equal without calling memcmp, so memcmp is never handed an empty span's
// pointer.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

std::span<const std::uint8_t> WithoutLeadingZeros(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty() && bytes[0] == 0) bytes = bytes.subspan(1);
  return bytes;
}

// Each byte becomes two lowercase digits after "0x"; for example, {0x0a, 0xff} gives "0x0aff".
std::string Hex(std::span<const std::uint8_t> bytes) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string hex = "0x";
  for (std::uint8_t b : bytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

// Compares a value read from the parameters with ours; on a difference says
// which, with both values where they are short enough to show.
Decoded CompareValue(std::span<const std::uint8_t> theirs, const Integer128& ours, const char* what,
                     std::string& problem) {
  // Both sides are stripped of leading zeros, so a value read left-padded into the 66-byte buffer
  // still matches ours. For example, 66 bytes whose last 16 equal p compare equal to p.
  const auto t = WithoutLeadingZeros(theirs);
  const auto o = WithoutLeadingZeros(ours);
  if (SameBytes(t, o)) return Decoded::ok;
  problem = std::string("its ") + what + " differs: ";
  // A value with more significant bytes than the 16 of Integer128 is reported only by its length,
  // e.g. "32 bytes long". A shorter one is padded back to 16 bytes, so both hex strings have the
  // same width.
  if (t.size() > ours.size()) {
    problem += std::to_string(t.size()) + " bytes long, velmora's has 16";
  } else {
    Integer128 value{};
    std::copy(t.begin(), t.end(), value.end() - static_cast<std::ptrdiff_t>(t.size()));
    problem += Hex(value) + ", velmora's is " + Hex(ours);
  }
  return Decoded::foreign;
}

// An INTEGER of any size up to 66 bytes (P-521's), for comparing with ours.
bool ReadAnyUnsigned(DerReader& reader, std::uint8_t (&buffer)[66],
                     std::span<const std::uint8_t>& value, const char* what) {
  // DerReadUnsigned left-pads into all 66 bytes, so `value` spans the whole buffer, and
  // CompareValue strips the padding. The caller reuses one buffer for p, n and the cofactor, so
  // each value is compared before the next read overwrites it.
  if (!DerReadUnsigned(reader, buffer, what)) return false;
  value = buffer;
  return true;
}

// Takes the base point in three forms. The first is uncompressed, 04 || x || y. The second is
// compressed, 02 or 03 || x, where the prefix must match the parity of our y. The third is hybrid,
// 06 or 07 plus both coordinates, with the same parity rule. Any other length or prefix is
// foreign, and the problem shows their bytes beside our uncompressed encoding.
Decoded CompareBasePoint(std::span<const std::uint8_t> base, std::string& problem) {
  std::uint8_t uncompressed[33];
  EncodePoint(kCurve.g, uncompressed);
  const bool odd = (kCurve.g.y[15] & 1) != 0;
  bool same = false;
  if (base.size() == 33 && base[0] == 0x04) {
    same = SameBytes(base, uncompressed);
  } else if (base.size() == 17 && (base[0] == 0x02 || base[0] == 0x03)) {
    same = base[0] == (odd ? 0x03 : 0x02) && SameBytes(base.subspan(1), kCurve.g.x);
  } else if (base.size() == 33 && (base[0] == 0x06 || base[0] == 0x07)) {
    same = base[0] == (odd ? 0x07 : 0x06) && SameBytes(base.subspan(1), {uncompressed + 1, 32});
  }
  if (same) return Decoded::ok;
  problem = "its base point differs: " + Hex(base) + ", velmora's is " + Hex(uncompressed);
  return Decoded::foreign;
}

}  // namespace

void EncodePoint(const PointBytes& point, std::uint8_t (&out)[33]) {
  out[0] = 0x04;
  std::memcpy(out + 1, point.x.data(), 16);
  std::memcpy(out + 17, point.y.data(), 16);
}

// The fields follow the ECParameters order: version 1, the field (prime-field identifier, p), the
// curve (a, b, no seed), the uncompressed base point, n and cofactor 1. a and b go out as full
// 16-byte OCTET STRINGs that keep their leading zeros, while p and n pass through
// DerWriteUnsigned, which strips them. Overflow is recorded in the writer, not returned.
void WriteCurveParameters(DerWriter& writer) {
  const std::size_t parameters = DerOpen(writer, kDerSequence);
  DerWriteSmallInteger(writer, 1);
  const std::size_t field = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerObjectIdentifier, kPrimeField);
  DerWriteUnsigned(writer, kCurve.p);
  DerClose(writer, field);
  const std::size_t curve = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerOctetString, kCurve.a);
  DerWriteElement(writer, kDerOctetString, kCurve.b);
  DerClose(writer, curve);
  std::uint8_t base[33];
  EncodePoint(kCurve.g, base);
  DerWriteElement(writer, kDerOctetString, base);
  DerWriteUnsigned(writer, kCurve.n);
  DerWriteSmallInteger(writer, 1);
  DerClose(writer, parameters);
}

void WriteEcAlgorithm(DerWriter& writer) {
  const std::size_t algorithm = DerOpen(writer, kDerSequence);
  DerWriteElement(writer, kDerObjectIdentifier, kEcPublicKey);
  WriteCurveParameters(writer);
  DerClose(writer, algorithm);
}

Decoded ReadCurveParameters(DerReader& reader) {
  std::string& problem = *reader.problem;
  std::span<const std::uint8_t> identifier;
  // A named curve (an identifier) or implicit parameters (NULL) in place of the SEQUENCE is
  // foreign; the identifier is described in the problem.
  if (DerNextIs(reader, kDerObjectIdentifier)) {
    if (!DerReadObjectIdentifier(reader, identifier)) return Decoded::malformed;
    problem =
        "it names the curve " + DescribedIdentifier(identifier) + " rather than giving velmora's";
    return Decoded::foreign;
  }
  if (DerNextIs(reader, kDerNull)) {
    if (!DerReadNull(reader)) return Decoded::malformed;
    problem = "its curve is implicit (NULL) rather than velmora's";
    return Decoded::foreign;
  }
  DerReader parameters, field, curve;
  std::uint32_t version = 0;
  if (!DerReadElement(reader, kDerSequence, parameters) ||
      !DerReadSmallInteger(parameters, version)) {
    return Decoded::malformed;
  }
  if (version != 1) {
    problem = "its ECParameters have version " + std::to_string(version) + ", not 1";
    return Decoded::foreign;
  }
  if (!DerReadElement(parameters, kDerSequence, field) ||
      !DerReadObjectIdentifier(field, identifier)) {
    return Decoded::malformed;
  }
  // The binary-field identifier gets its own message before the general case of any other
  // non-prime field type.
  if (SameBytes(identifier, kBinaryField)) {
    problem = "its field is a binary one (characteristic two), not velmora's prime field";
    return Decoded::foreign;
  }
  if (!SameBytes(identifier, kPrimeField)) {
    problem = "its field type is " + DescribedIdentifier(identifier) + ", not a prime field";
    return Decoded::foreign;
  }
  // 66 bytes let a prime or order as long as P-521's be read and reported as foreign rather than
  // failing as malformed.
  std::uint8_t buffer[66];
  std::span<const std::uint8_t> value, a, b, base;
  if (!ReadAnyUnsigned(field, buffer, value, "the field prime") ||
      !DerReadEnd(field, "the field")) {
    return Decoded::malformed;
  }
  if (CompareValue(value, kCurve.p, "field prime p", problem) != Decoded::ok) {
    return Decoded::foreign;
  }
  if (!DerReadElement(parameters, kDerSequence, curve) || !DerReadOctetString(curve, a) ||
      !DerReadOctetString(curve, b)) {
    return Decoded::malformed;
  }
  // An optional seed BIT STRING is read only to check that it is well formed, and is then ignored.
  if (DerNextIs(curve, kDerBitString)) {
    std::span<const std::uint8_t> seed;
    if (!DerReadBitString(curve, seed)) return Decoded::malformed;
  }
  if (!DerReadEnd(curve, "the curve")) return Decoded::malformed;
  // a and b may be OCTET STRINGs of any length. Leading zeros are dropped before comparing, so a
  // 32-byte a whose first 16 bytes are zero still matches.
  if (CompareValue(a, kCurve.a, "coefficient a", problem) != Decoded::ok ||
      CompareValue(b, kCurve.b, "coefficient b", problem) != Decoded::ok) {
    return Decoded::foreign;
  }
  if (!DerReadOctetString(parameters, base)) return Decoded::malformed;
  if (CompareBasePoint(base, problem) != Decoded::ok) return Decoded::foreign;
  if (!ReadAnyUnsigned(parameters, buffer, value, "the order")) return Decoded::malformed;
  if (CompareValue(value, kCurve.n, "order n", problem) != Decoded::ok) {
    return Decoded::foreign;
  }
  // The cofactor is optional: when nothing follows n, the parameters end there and are accepted.
  if (!parameters.rest.empty()) {
    if (!ReadAnyUnsigned(parameters, buffer, value, "the cofactor")) return Decoded::malformed;
    const auto cofactor = WithoutLeadingZeros(value);
    // The message shows value's trailing bytes. A cofactor of 4 padded to 66 bytes shows as 0x04,
    // and a zero cofactor strips to nothing and shows its last byte, 0x00.
    if (cofactor.size() != 1 || cofactor[0] != 1) {
      problem =
          "its cofactor is " + Hex(value.last(cofactor.empty() ? 1 : cofactor.size())) + ", not 1";
      return Decoded::foreign;
    }
  }
  if (!DerReadEnd(parameters, "the ECParameters")) return Decoded::malformed;
  return Decoded::ok;
}

Decoded ReadEcAlgorithm(DerReader& reader) {
  std::string& problem = *reader.problem;
  DerReader algorithm;
  std::span<const std::uint8_t> identifier;
  if (!DerReadElement(reader, kDerSequence, algorithm) ||
      !DerReadObjectIdentifier(algorithm, identifier)) {
    return Decoded::malformed;
  }
  if (!SameBytes(identifier, kEcPublicKey)) {
    problem =
        "its algorithm is " + DescribedIdentifier(identifier) + ", not an EC key (id-ecPublicKey)";
    return Decoded::foreign;
  }
  // A result from the parameters that is not ok is passed on unchanged, so malformed and foreign
  // keep their meaning. Only after an ok result are trailing bytes in the AlgorithmIdentifier
  // checked.
  const Decoded curve = ReadCurveParameters(algorithm);
  if (curve != Decoded::ok) return curve;
  return DerReadEnd(algorithm, "the algorithm") ? Decoded::ok : Decoded::malformed;
}

// Unlike CompareBasePoint, this takes only the uncompressed form. A 17-byte compressed point is
// unsupported, with a conversion hint in the problem, and any other shape is foreign.
Decoded DecodePoint(std::span<const std::uint8_t> bytes, PointBytes& point, std::string& problem) {
  if (bytes.size() == 17 && (bytes[0] == 0x02 || bytes[0] == 0x03)) {
    problem =
        "a compressed point, which velmora does not read (openssl ec -pubin -conv_form "
        "uncompressed writes it uncompressed)";
    return Decoded::unsupported;
  }
  if (bytes.size() != 33 || bytes[0] != 0x04) {
    problem = "a point that is not 33 bytes in the uncompressed form (04, x, y) of velmora's curve";
    return Decoded::foreign;
  }
  // `point` is filled before the curve check, so it holds the bytes read even when foreign is
  // returned.
  std::memcpy(point.x.data(), bytes.data() + 1, 16);
  std::memcpy(point.y.data(), bytes.data() + 17, 16);
  if (!IsOnCurveVar(point)) {
    problem = "a point that is not on velmora's curve";
    return Decoded::foreign;
  }
  return Decoded::ok;
}

bool IsOnCurveVar(const PointBytes& point) {
  const Integer128& p = kCurve.p;
  // Coordinates not below p are rejected first, so only reduced values are compared with the
  // modular results. The function then checks that y^2 mod p equals the right side of the curve
  // equation.
  if (CompareIntegersVar(point.x, p) >= 0 || CompareIntegersVar(point.y, p) >= 0) return false;
  // y^2 = (x^2 + a) * x + b
  const Integer128 x2 = MultiplyModuloVar(point.x, point.x, p);
  const Integer128 right =
      AddModuloVar(MultiplyModuloVar(AddModuloVar(x2, kCurve.a, p), point.x, p), kCurve.b, p);
  return CompareIntegersVar(MultiplyModuloVar(point.y, point.y, p), right) == 0;
}

}  // namespace velmora::formats
