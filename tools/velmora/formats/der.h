#pragma once

// DER, the few shapes the key and signature formats need: a writer into a
// fixed buffer, and a strict reader that takes only the one encoding DER
// allows (definite lengths in their shortest form, integers in their shortest
// form, nothing after the end) and turns every other input into a reason.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmora::formats {

enum DerTag : std::uint8_t {
  kDerInteger = 0x02,
  kDerBitString = 0x03,
  kDerOctetString = 0x04,
  kDerNull = 0x05,
  kDerObjectIdentifier = 0x06,
  kDerSequence = 0x30,
  kDerContext0 = 0xa0,  // [0], constructed
  kDerContext1 = 0xa1,  // [1], constructed
};

// Writes into `buffer`; once something does not fit, `overflow` is set and
// nothing more is written.
struct DerWriter {
  std::span<std::uint8_t> buffer;
  std::size_t length = 0;
  bool overflow = false;
};

// Starts a constructed element; returns the mark that DerClose takes. The
// contents follow, written by the other routines.
std::size_t DerOpen(DerWriter& writer, std::uint8_t tag);
// Ends the element DerOpen started, writing its length in front of its contents.
void DerClose(DerWriter& writer, std::size_t mark);
// An element with `contents` as they are.
void DerWriteElement(DerWriter& writer, std::uint8_t tag, std::span<const std::uint8_t> contents);
// A non-negative INTEGER from big-endian bytes (leading zeros allowed).
void DerWriteUnsigned(DerWriter& writer, std::span<const std::uint8_t> bigEndian);
void DerWriteSmallInteger(DerWriter& writer, std::uint32_t value);
// A BIT STRING of whole bytes.
void DerWriteBitString(DerWriter& writer, std::span<const std::uint8_t> bytes);
// The bytes written so far.
std::span<const std::uint8_t> DerWritten(const DerWriter& writer);

// What is left to read of one element's contents (or of a whole input). The
// first problem found is kept in `problem`, with the offset from `origin`;
// every read after it fails at once.
struct DerReader {
  std::span<const std::uint8_t> rest;
  const std::uint8_t* origin = nullptr;
  std::string* problem = nullptr;  // shared by a reader and the readers of its contents
};

// A reader of all of `input`, whose problems go to `problem`.
DerReader DerReadAll(std::span<const std::uint8_t> input, std::string& problem);

// Reads the next element, which must carry `tag`, into `contents`.
bool DerReadElement(DerReader& reader, std::uint8_t tag, DerReader& contents);
// Whether the next element carries `tag` (false at the end and after a problem).
bool DerNextIs(const DerReader& reader, std::uint8_t tag);
// A non-negative INTEGER into `bigEndian`, right-aligned; false if it needs more
// bytes than that ("`what` is larger than N bits").
bool DerReadUnsigned(DerReader& reader, std::span<std::uint8_t> bigEndian, const char* what);
bool DerReadSmallInteger(DerReader& reader, std::uint32_t& value);
// A BIT STRING of whole bytes, into `bytes`.
bool DerReadBitString(DerReader& reader, std::span<const std::uint8_t>& bytes);
bool DerReadOctetString(DerReader& reader, std::span<const std::uint8_t>& bytes);
// An OBJECT IDENTIFIER's contents, checked to be a well-formed one.
bool DerReadObjectIdentifier(DerReader& reader, std::span<const std::uint8_t>& identifier);
bool DerReadNull(DerReader& reader);
// Nothing is left; else the problem is the bytes after the end.
bool DerReadEnd(DerReader& reader, const char* what);
// Records `problem` (when none is recorded yet) at the reader's place; false.
bool DerFail(DerReader& reader, const std::string& problem);

// An OBJECT IDENTIFIER's contents in dotted form ("1.2.840.10045.3.1.7").
std::string DottedIdentifier(std::span<const std::uint8_t> identifier);

}  // namespace velmora::formats
