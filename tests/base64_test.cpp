#include "lib/text/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/test_seed.h"

namespace velmora {
namespace {

// Decodes from an exact-size heap copy, so ASan reports any read past the NUL.
// The table decoder for public texts must write the same bytes.
std::int32_t DecodeExact(const std::string& text, std::vector<std::uint8_t>& bytes) {
  std::vector<char> copy(text.c_str(), text.c_str() + text.size() + 1);
  bytes.assign(3 * (text.size() / 4 + 1), 0xAA);
  const std::int32_t count = Base64Decode(copy.data(), bytes.data());
  std::vector<std::uint8_t> publicBytes(bytes.size(), 0xAA);
  const auto length = static_cast<std::uint32_t>(std::strlen(copy.data()));
  EXPECT_EQ(Base64DecodeVar(copy.data(), length, publicBytes.data()), count);
  EXPECT_EQ(publicBytes, bytes);
  return count;
}

std::string Encode(const std::string& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\xAA');
  const std::int32_t written = Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                            static_cast<std::int32_t>(bytes.size()), text.data());
  EXPECT_EQ(text[written], '\0');
  text.resize(written);
  return text;
}

TEST(Base64, Rfc4648Vectors) {
  const struct {
    const char* bytes;
    const char* text;
  } vectors[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.bytes);
    EXPECT_EQ(Encode(v.bytes), v.text);
    std::vector<std::uint8_t> out;
    ASSERT_EQ(DecodeExact(v.text, out), static_cast<std::int32_t>(std::strlen(v.bytes)));
    EXPECT_EQ(std::memcmp(out.data(), v.bytes, std::strlen(v.bytes)), 0);
  }
}

// OpenSSL's block routines are RFC 4648 base64 without line breaks. Its decoder
// returns whole quads (pad bytes as zeros), so only the real bytes are compared.
TEST(Base64, EveryLengthUpTo100MatchesOpenSsl) {
  std::mt19937_64 random(test::TestSeed());
  for (int length = 0; length <= 100; ++length) {
    SCOPED_TRACE(length);
    std::vector<std::uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::size_t textLength = 4 * ((length + 2) / 3);

    std::string ours(textLength + 1, '\xAA');
    ASSERT_EQ(Base64Encode(bytes.data(), length, ours.data()), static_cast<int>(textLength));
    std::string theirs(textLength + 1, '\xAA');
    ASSERT_EQ(
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(theirs.data()), bytes.data(), length),
        static_cast<int>(textLength));
    EXPECT_EQ(ours, theirs);  // NUL terminators included

    std::vector<std::uint8_t> decoded;
    ours.resize(textLength);
    ASSERT_EQ(DecodeExact(ours, decoded), length);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), decoded.begin()));
    std::vector<std::uint8_t> reference(textLength / 4 * 3 + 1);
    ASSERT_EQ(EVP_DecodeBlock(reference.data(), reinterpret_cast<const unsigned char*>(ours.data()),
                              static_cast<int>(textLength)),
              static_cast<int>(textLength / 4 * 3));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reference.begin()));
  }
}

TEST(Base64, EncodeWritesOnlyNulForNoBytes) {
  const std::uint8_t byte = 0x41;
  for (std::int32_t count : {0, -1, -2147483647 - 1}) {
    char out[2] = {'x', 'y'};
    EXPECT_EQ(Base64Encode(&byte, count, out), 0);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], 'y');
  }
}

TEST(Base64, EqualPointers) {
  char buffer[8] = "QUJD";
  EXPECT_EQ(Base64Encode(reinterpret_cast<std::uint8_t*>(buffer), 3, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(std::memcmp(buffer + 1, "UJD", 4), 0);

  char text[8] = "QUJD";
  EXPECT_EQ(Base64Decode(text, reinterpret_cast<std::uint8_t*>(text)), 0);
  EXPECT_STREQ(text, "QUJD");
}

TEST(Base64, DecodeTable) {
  // expected = -1: rejected (result 0 for a non-empty text).
  const struct {
    const char* text;
    int expected;
    const char* bytes;
  } cases[] = {
      // partial quads
      {"Q", -1, ""},
      {"QU", -1, ""},
      {"QUJ", -1, ""},
      {"QUJDQ", -1, ""},
      {"QUJDQUI", -1, ""},
      {"QQ=", -1, ""},
      // "=" out of place
      {"=QUJ", -1, ""},
      {"Q=JD", -1, ""},
      {"==JD", -1, ""},
      {"QU=D", -1, ""},
      {"====", -1, ""},
      // characters outside the alphabet
      {"QUJ ", -1, ""},
      {" QUJ", -1, ""},
      {"QUJD\n", -1, ""},
      {"QU\nJD", -1, ""},
      {"QUJ-", -1, ""},
      {"QUJ_", -1, ""},
      {"QUJ@", -1, ""},
      {"QUJ:", -1, ""},
      {"QUJ[", -1, ""},
      {"QUJ`", -1, ""},
      {"QUJ{", -1, ""},
      {"QUJ\x80", -1, ""},
      {"QUJ\xff", -1, ""},
      {"QUJDQUJ.", -1, ""},
      // accepted
      {"QUJD", 3, "ABC"},
      {"QUI=", 2, "AB"},
      {"QQ==", 1, "A"},
      {"+/+/", 3, "\xfb\xff\xbf"},
      {"AZaz09+/", 6, "\x01\x96\xb3\xd3\xdf\xbf"},
      // text after a padded quad is ignored, whatever it is
      {"QQ==QUJD", 1, "A"},
      {"QUI=QUJDQUJD", 2, "AB"},
      {"QQ==!", 1, "A"},
      {"QQ==Q", 1, "A"},
      // unused low bits before the padding are ignored
      {"QR==", 1, "A"},
      {"QV==", 1, "A"},
      {"QUL=", 2, "AB"},
      {"QUK=", 2, "AB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::uint8_t> out;
    const std::int32_t result = DecodeExact(c.text, out);
    if (c.expected < 0) {
      EXPECT_EQ(result, 0);
    } else {
      ASSERT_EQ(result, c.expected);
      EXPECT_EQ(std::memcmp(out.data(), c.bytes, c.expected), 0);
    }
  }
}

// The key and signature forms: 16 bytes give 22 characters and "==", 32 bytes 43
// and "=". The character before the padding carries 2 (or 4) bits; every choice of
// its unused low bits decodes to the same bytes, and the encoder writes them as 0.
TEST(Base64, KeyFormsIgnoreUnusedLowBits) {
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (const int size : {16, 32}) {
    SCOPED_TRACE(size);
    std::uint8_t bytes[32];
    // The last byte is 0xFF: every used bit of the last character set.
    for (int i = 0; i < size; ++i) {
      bytes[i] = i == size - 1 ? 0xFF : static_cast<std::uint8_t>(0xC3 * (i + 1));
    }
    std::string text(size == 16 ? 25 : 45, '\0');
    ASSERT_EQ(Base64Encode(bytes, size, text.data()), size == 16 ? 24 : 44);
    text.pop_back();
    EXPECT_EQ(text.substr(size == 16 ? 22 : 43), size == 16 ? "==" : "=");
    const std::size_t last = size == 16 ? 21 : 42;
    const int unusedBits = size == 16 ? 4 : 2;
    const int used = static_cast<int>(std::strchr(alphabet, text[last]) - alphabet);
    EXPECT_EQ(used & ((1 << unusedBits) - 1), 0);
    for (int low = 0; low < (1 << unusedBits); ++low) {
      std::string variant = text;
      variant[last] = alphabet[used | low];
      std::vector<std::uint8_t> out;
      ASSERT_EQ(DecodeExact(variant, out), size);
      EXPECT_EQ(std::memcmp(out.data(), bytes, size), 0);
    }
  }
}

// A plain decoder written from the contract: quad by quad, "=" only in the last
// place or the last two, a padded quad ends the text.
std::int32_t ReferenceDecode(const std::string& text, std::vector<std::uint8_t>& bytes) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  bytes.clear();
  for (std::size_t at = 0; at < text.size(); at += 4) {
    if (text.size() - at < 4) return 0;
    const std::string quad = text.substr(at, 4);
    const int pads = quad[3] != '=' ? 0 : quad[2] == '=' ? 2 : 1;
    std::uint32_t group = 0;
    for (int i = 0; i < 4; ++i) {
      const std::size_t value = i < 4 - pads ? alphabet.find(quad[i]) : 0;
      if (value == std::string::npos) return 0;
      group = group << 6 | static_cast<std::uint32_t>(value);
    }
    for (int i = 0; i < 3 - pads; ++i)
      bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * i)));
    if (pads != 0) break;
  }
  return static_cast<std::int32_t>(bytes.size());
}

// The decoder works on four bytes side by side: every byte value in every place
// of a quad, beside unpadded, padded and following quads.
TEST(Base64, EveryByteInEveryPlaceMatchesReference) {
  for (const std::string base : {"QUJD", "QUI=", "QQ==", "QUJDQUI=", "QUJD+/9a"}) {
    for (std::size_t place = 0; place < base.size(); ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string text = base;
        text[place] = static_cast<char>(byte);
        text.resize(std::strlen(text.c_str()));  // a NUL ends the text there
        SCOPED_TRACE(testing::Message() << base << " with byte " << byte << " at " << place);
        std::vector<std::uint8_t> expected, out;
        const std::int32_t result = DecodeExact(text, out);
        ASSERT_EQ(result, ReferenceDecode(text, expected));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
      }
    }
  }
}

TEST(Base64, CountedDecodeReadsOnlyItsCharacters) {
  std::uint8_t out[6] = {};
  // The count ends the text; a NUL among the counted characters is no letter.
  EXPECT_EQ(Base64DecodeCounted("QUJDQUJD", 4, out), 3);
  EXPECT_EQ(std::memcmp(out, "ABC", 3), 0);
  EXPECT_EQ(Base64DecodeCounted("QUJDQUJD", 6, out), 0);
  EXPECT_EQ(Base64DecodeCounted("QU\0D", 4, out), 0);
  EXPECT_EQ(Base64DecodeCounted("QUJD", 0, out), 0);
  // Exactly the counted characters, in an exact-size heap copy for ASan.
  const std::vector<char> text = {'Q', 'U', 'I', '='};
  EXPECT_EQ(Base64DecodeCounted(text.data(), 4, out), 2);
  EXPECT_EQ(std::memcmp(out, "AB", 2), 0);
}

TEST(Base64, RejectedQuadKeepsEarlierBytes) {
  std::vector<std::uint8_t> out;
  EXPECT_EQ(DecodeExact("QUJDQUI", out), 0);
  EXPECT_EQ(std::memcmp(out.data(), "ABC", 3), 0);
}

}  // namespace
}  // namespace velmora
