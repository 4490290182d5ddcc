/*
 * Writes and reads the DER subset used by the key and signature formats. The writer appends into a
 * fixed buffer and sets an overflow flag instead of failing each call, and DerOpen with DerClose
 * brackets a constructed element whose length is filled in afterwards. A reader is the span of
 * unread bytes, the start of the whole input and a shared problem string. The first DerFail stores
 * a message with the byte offset, and later reads see that non-empty string and return false.
 * Reads take only definite, shortest-form encodings.
 */
#include "tools/velmora/formats/der.h"

#include <cstring>

namespace velmora::formats {
namespace {

// Lengths take at most this many bytes after the first: nothing here comes near
// 16 MiB, and a longer form could not be minimal for anything this code reads.
constexpr std::size_t kMostLengthBytes = 3;

void Put(DerWriter& writer, std::span<const std::uint8_t> bytes) {
  // Once overflow is set, nothing more is written and length stops growing. The room check is a
  // subtraction, so size plus length cannot wrap.
  if (writer.overflow || bytes.size() > writer.buffer.size() - writer.length) {
    writer.overflow = true;
    return;
  }
  if (!bytes.empty()) std::memcpy(writer.buffer.data() + writer.length, bytes.data(), bytes.size());
  writer.length += bytes.size();
}

void PutByte(DerWriter& writer, std::uint8_t byte) {
  Put(writer, {&byte, 1});
}

// The length field of `length` contents: one byte below 128, else 0x80 + the
// count of the big-endian bytes that follow, no leading zero.
std::size_t EncodeLength(std::size_t length, std::uint8_t (&out)[1 + sizeof(std::size_t)]) {
  if (length < 0x80) {
    out[0] = static_cast<std::uint8_t>(length);
    return 1;
  }
  // Example: 300 bytes of contents take two length bytes, so `out` is 0x82 0x01 0x2c and 3 is
  // returned.
  std::size_t count = 0;
  for (std::size_t rest = length; rest != 0; rest >>= 8) ++count;
  out[0] = static_cast<std::uint8_t>(0x80 + count);
  for (std::size_t i = 0; i < count; ++i) {
    out[count - i] = static_cast<std::uint8_t>(length >> (8 * i));
  }
  return 1 + count;
}

std::string HexByte(std::uint8_t byte) {
  constexpr char kHex[] = "0123456789abcdef";
  char text[] = "0x00";
  text[2] = kHex[byte >> 4];
  text[3] = kHex[byte & 15];
  return text;
}

// A reader with no problem string never counts as failed.
bool Failed(const DerReader& reader) {
  return reader.problem != nullptr && !reader.problem->empty();
}

}  // namespace

// Returns the offset just past the placeholder length byte, where the contents start; DerClose
// needs this mark.
std::size_t DerOpen(DerWriter& writer, std::uint8_t tag) {
  PutByte(writer, tag);
  PutByte(writer, 0);  // room for a short length; DerClose widens it
  return writer.length;
}

// When the length needs more than the one placeholder byte, the contents shift right by the extra
// bytes (memmove, since the ranges overlap), and the full field is written from start - 1.
// Example: 200 bytes of contents need 0x81 0xc8, one extra byte, so the contents move up one and
// length grows by one. After overflow nothing is patched.
void DerClose(DerWriter& writer, std::size_t mark) {
  if (writer.overflow) return;
  const std::size_t contents = writer.length - mark;
  std::uint8_t field[1 + sizeof(std::size_t)];
  const std::size_t size = EncodeLength(contents, field);
  const std::size_t extra = size - 1;
  if (extra > writer.buffer.size() - writer.length) {
    writer.overflow = true;
    return;
  }
  std::uint8_t* start = writer.buffer.data() + mark;
  std::memmove(start + extra, start, contents);
  std::memcpy(start - 1, field, size);
  writer.length += extra;
}

void DerWriteElement(DerWriter& writer, std::uint8_t tag, std::span<const std::uint8_t> contents) {
  const std::size_t mark = DerOpen(writer, tag);
  Put(writer, contents);
  DerClose(writer, mark);
}

void DerWriteUnsigned(DerWriter& writer, std::span<const std::uint8_t> bigEndian) {
  // Leading zeros are skipped, but the last byte is always kept. So {00,00,00,01} writes 02 01 01,
  // {00,80} writes 02 02 00 80, and an empty span writes the single byte 00.
  std::size_t first = 0;
  while (first + 1 < bigEndian.size() && bigEndian[first] == 0) ++first;
  const std::size_t mark = DerOpen(writer, kDerInteger);
  // A set top bit would read as negative: a zero byte in front keeps it positive.
  if (bigEndian.empty() || (bigEndian[first] & 0x80) != 0) PutByte(writer, 0);
  Put(writer, bigEndian.subspan(first));
  DerClose(writer, mark);
}

// Going through DerWriteUnsigned gives the minimal form, so 1 encodes as 02 01 01 rather than as
// four bytes.
void DerWriteSmallInteger(DerWriter& writer, std::uint32_t value) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
      static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  DerWriteUnsigned(writer, bytes);
}

void DerWriteBitString(DerWriter& writer, std::span<const std::uint8_t> bytes) {
  const std::size_t mark = DerOpen(writer, kDerBitString);
  PutByte(writer, 0);  // no unused bits
  Put(writer, bytes);
  DerClose(writer, mark);
}

// After an overflow this is only the part that fit, and DerClose may have left lengths unpatched.
std::span<const std::uint8_t> DerWritten(const DerWriter& writer) {
  return writer.buffer.first(writer.length);
}

// Clears `problem` so that a reused string does not make the new reader look failed. `origin` is
// kept for the byte offsets in messages.
DerReader DerReadAll(std::span<const std::uint8_t> input, std::string& problem) {
  problem.clear();
  return {input, input.data(), &problem};
}

// Always returns false, so callers can return its result directly. If a problem is already stored,
// it is left in place.
bool DerFail(DerReader& reader, const std::string& problem) {
  if (!Failed(reader)) {
    *reader.problem =
        problem + " (at byte " + std::to_string(reader.rest.data() - reader.origin) + ")";
  }
  return false;
}

bool DerNextIs(const DerReader& reader, std::uint8_t tag) {
  return !Failed(reader) && !reader.rest.empty() && reader.rest[0] == tag;
}

// Reads only single-byte tags and definite lengths. A long length takes one to three bytes, must
// not start with zero and must be at least 128, so 0x81 0x7f is rejected. The contents share
// origin and problem with the parent: offsets count from the whole input, and a failure inside the
// contents fails the parent too.
bool DerReadElement(DerReader& reader, std::uint8_t tag, DerReader& contents) {
  if (Failed(reader)) return false;
  const std::span<const std::uint8_t> in = reader.rest;
  if (in.empty()) return DerFail(reader, "the data ends where an element was due");
  if ((in[0] & 0x1f) == 0x1f) return DerFail(reader, "a tag in the long form");
  if (in[0] != tag) {
    return DerFail(reader, "element " + HexByte(in[0]) + " where " + HexByte(tag) + " was due");
  }
  if (in.size() < 2) return DerFail(reader, "the data ends inside an element's header");
  std::size_t length = in[1];
  std::size_t header = 2;
  if (length == 0x80) return DerFail(reader, "an indefinite length");
  if (length > 0x80) {
    const std::size_t count = length - 0x80;
    if (count > kMostLengthBytes) return DerFail(reader, "a length of more than 16 MiB");
    if (in.size() < 2 + count) return DerFail(reader, "the data ends inside an element's header");
    if (in[2] == 0) return DerFail(reader, "a length that is not in its shortest form");
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = (length << 8) | in[2 + i];
    if (length < 0x80) return DerFail(reader, "a length that is not in its shortest form");
    header += count;
  }
  // in.size() is at least header here, so the subtraction cannot wrap.
  if (length > in.size() - header) {
    return DerFail(reader, "an element longer than the data that holds it");
  }
  contents = {in.subspan(header, length), reader.origin, reader.problem};
  reader.rest = in.subspan(header + length);
  return true;
}

bool DerReadUnsigned(DerReader& reader, std::span<std::uint8_t> bigEndian, const char* what) {
  DerReader contents;
  const DerReader before = reader;
  if (!DerReadElement(reader, kDerInteger, contents)) return false;
  std::span<const std::uint8_t> bytes = contents.rest;
  if (bytes.empty()) return DerFail(contents, "an INTEGER of no bytes");
  // DER's minimal INTEGER rule: a leading 00 is allowed only before a byte with the top bit set,
  // and a leading ff only before one without it.
  if (bytes.size() > 1 &&
      ((bytes[0] == 0 && (bytes[1] & 0x80) == 0) || (bytes[0] == 0xff && (bytes[1] & 0x80) != 0))) {
    return DerFail(contents, "an INTEGER that is not in its shortest form");
  }
  if ((bytes[0] & 0x80) != 0) {
    return DerFail(contents, std::string(what) + " is negative");
  }
  // The single sign byte is dropped, then the value is right-aligned. Example: contents 00 80 read
  // into 4 bytes give 00 00 00 80.
  if (bytes[0] == 0 && bytes.size() > 1) bytes = bytes.subspan(1);
  if (bytes.size() > bigEndian.size()) {
    // The reader is rewound, so the reported offset is that of the INTEGER's tag and the element
    // is left unread.
    reader = before;
    return DerFail(reader, std::string(what) + " is larger than " +
                               std::to_string(8 * bigEndian.size()) + " bits");
  }
  const std::size_t pad = bigEndian.size() - bytes.size();
  std::memset(bigEndian.data(), 0, pad);
  std::memcpy(bigEndian.data() + pad, bytes.data(), bytes.size());
  return true;
}

bool DerReadSmallInteger(DerReader& reader, std::uint32_t& value) {
  std::uint8_t bytes[4];
  // A value needing more than 4 bytes fails as larger than 32 bits.
  if (!DerReadUnsigned(reader, bytes, "a small INTEGER")) return false;
  value = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
          std::uint32_t{bytes[2]} << 8 | bytes[3];
  return true;
}

bool DerReadBitString(DerReader& reader, std::span<const std::uint8_t>& bytes) {
  DerReader contents;
  if (!DerReadElement(reader, kDerBitString, contents)) return false;
  if (contents.rest.empty()) return DerFail(contents, "a BIT STRING of no bytes");
  // The first content byte counts the unused bits. Only zero is accepted, and that byte is not
  // part of `bytes`.
  if (contents.rest[0] != 0) return DerFail(contents, "a BIT STRING that is not whole bytes");
  bytes = contents.rest.subspan(1);
  return true;
}

bool DerReadOctetString(DerReader& reader, std::span<const std::uint8_t>& bytes) {
  DerReader contents;
  if (!DerReadElement(reader, kDerOctetString, contents)) return false;
  bytes = contents.rest;
  return true;
}

bool DerReadObjectIdentifier(DerReader& reader, std::span<const std::uint8_t>& identifier) {
  DerReader contents;
  if (!DerReadElement(reader, kDerObjectIdentifier, contents)) return false;
  const std::span<const std::uint8_t> bytes = contents.rest;
  if (bytes.empty()) return DerFail(contents, "an OBJECT IDENTIFIER of no bytes");
  // Each arc is base-128 digits, high bit set on all but its last, no leading zero digit.
  bool arcStart = true;
  // Example: 01 80 01 is not in its shortest form, and 01 81 is cut short because its last byte
  // still has the high bit set.
  for (std::uint8_t byte : bytes) {
    if (arcStart && byte == 0x80) {
      return DerFail(contents, "an OBJECT IDENTIFIER that is not in its shortest form");
    }
    arcStart = (byte & 0x80) == 0;
  }
  if (!arcStart) return DerFail(contents, "an OBJECT IDENTIFIER cut short");
  identifier = bytes;
  return true;
}

bool DerReadNull(DerReader& reader) {
  DerReader contents;
  if (!DerReadElement(reader, kDerNull, contents)) return false;
  // DerFail returns false, so a NULL with contents yields false.
  return contents.rest.empty() || DerFail(contents, "a NULL with contents");
}

bool DerReadEnd(DerReader& reader, const char* what) {
  if (Failed(reader)) return false;
  // A reader that has already failed stays failed, even when nothing is left.
  if (reader.rest.empty()) return true;
  const std::size_t count = reader.rest.size();
  return DerFail(reader, std::to_string(count) + (count == 1 ? " byte" : " bytes") +
                             " after the end of " + what);
}

// Decodes base-128 arcs into dotted text for messages. The first number splits as 40 times the
// first arc plus the second, and anything 80 or more falls under 2, so 41 gives 1.1 and 100 gives
// 2.20. An arc above 2^56 ends the text with "..." before the next 7-bit shift could overflow 64
// bits.
std::string DottedIdentifier(std::span<const std::uint8_t> identifier) {
  std::string dotted;
  std::uint64_t arc = 0;
  bool first = true;
  for (std::uint8_t byte : identifier) {
    if (arc > (std::uint64_t{1} << 56)) return dotted + "...";
    arc = (arc << 7) | (byte & 0x7f);
    if ((byte & 0x80) != 0) continue;
    if (first) {
      // The first two arcs share one number: 40 * first + second.
      const std::uint64_t top = arc < 80 ? arc / 40 : 2;
      dotted = std::to_string(top);
      dotted += '.';
      dotted += std::to_string(arc - 40 * top);
      first = false;
    } else {
      dotted += '.';
      dotted += std::to_string(arc);
    }
    arc = 0;
  }
  return dotted;
}

}  // namespace velmora::formats
