// The standard formats of tools/velmora/formats against OpenSSL: e = SHA-1 mod n
// against BIGNUM, what velmora writes read by OpenSSL and what OpenSSL writes
// read here, and the strict DER decoder's verdicts against OpenSSL's parser on
// malformed and mutated inputs.

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lib/velmora.h"
#include "tests/hex.h"
#include "tests/openssl_der_oracle.h"
#include "tests/test_seed.h"
#include "tools/velmora/formats/curve_parameters.h"
#include "tools/velmora/formats/digest_scalar.h"
#include "tools/velmora/formats/ec_private_key.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/formats/public_arithmetic.h"
#include "tools/velmora/formats/public_key_info.h"
#include "tools/velmora/formats/signature_value.h"

namespace velmora::formats {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies what the writer produced into an owned vector, so the stack buffer it wrote into can go
// out of scope.
Bytes Written(const DerWriter& writer) {
  const auto span = DerWritten(writer);
  return {span.begin(), span.end()};
}

// Encodes the point as a SubjectPublicKeyInfo carrying the curve's parameters. A buffer overflow
// is reported as a test failure rather than returned to the caller.
Bytes PublicKeyInfoOf(const PointBytes& point) {
  std::uint8_t buffer[512];
  DerWriter writer{buffer};
  WritePublicKeyInfo(writer, point);
  EXPECT_FALSE(writer.overflow);
  return Written(writer);
}

// A DER SEQUENCE of the two INTEGERs r and s, written into a 64-byte buffer.
Bytes SignatureValueOf(const Integer128& r, const Integer128& s) {
  std::uint8_t buffer[64];
  DerWriter writer{buffer};
  WriteSignatureValue(writer, r, s);
  return Written(writer);
}

// The 16 bytes are read big-endian, as BN_bin2bn takes them. The caller owns the BIGNUM and must
// free it.
BIGNUM* Bn(const Integer128& x) {
  return BN_bin2bn(x.data(), 16, nullptr);
}

// Fills each of the 16 bytes with the low byte of a separate draw.
Integer128 RandomInteger(std::mt19937_64& random) {
  Integer128 x;
  for (auto& b : x) b = static_cast<std::uint8_t>(random());
  return x;
}

// A key pair made by the library, as integers.
struct LibraryKey {
  char publicText[VELMORA_PUBLIC_KEY_BUFFER];
  char privateText[VELMORA_PRIVATE_KEY_BUFFER];
  PointBytes point;
  Integer128 d;
};

// EXPECT rather than ASSERT, so a failure is recorded and the caller still receives the key with
// whatever the conversions left in it.
LibraryKey MakeLibraryKey() {
  LibraryKey key;
  EXPECT_EQ(ECDSA_Keygen(key.publicText, key.privateText), 1);
  EXPECT_TRUE(PublicKeyFromText(key.publicText, key.point));
  EXPECT_TRUE(PrivateKeyFromText(key.privateText, key.d));
  return key;
}

// An EC key OpenSSL makes on the curve of `publicKeyInfo` (velmora's, in full).
EVP_PKEY* OpenSslKeyOnOurCurve() {
  // G is encoded as if it were a public key only to carry the curve parameters into OpenSSL. The
  // EVP_PKEY that d2i_PUBKEY yields has velmora's group, and keygen on a context made from it
  // creates a fresh key on that group.
  const Bytes info = PublicKeyInfoOf(kCurve.g);
  const unsigned char* cursor = info.data();
  // d2i_PUBKEY advances cursor past the bytes it consumed, which is why a copy of the data pointer
  // is passed.
  EVP_PKEY* parameters = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(info.size()));
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, parameters, nullptr);
  EVP_PKEY* key = nullptr;
  EXPECT_EQ(EVP_PKEY_keygen_init(context), 1);
  EXPECT_EQ(EVP_PKEY_keygen(context, &key), 1);
  EVP_PKEY_CTX_free(context);
  EVP_PKEY_free(parameters);
  return key;
}

TEST(DigestScalarVar, IsTheWholeDigestModNAsBignumComputesIt) {
  // The seed comes from TestSeed, so a failing run can be repeated with the same inputs.
  std::mt19937_64 random(test::TestSeed());
  BN_CTX* context = BN_CTX_new();
  BIGNUM* n = Bn(kCurve.n);
  std::vector<std::array<std::uint8_t, 20>> digests;
  // Edges: 0, n - 1, n, n + 1, 2^160 - 1, multiples of n near the top.
  for (const char* hex :
       {"0000000000000000000000000000000000000000", "00000000ffffffffffffffff3c348eabddc0ec4c",
        "00000000ffffffffffffffff3c348eabddc0ec4d", "00000000ffffffffffffffff3c348eabddc0ec4e",
        "ffffffffffffffffffffffffffffffffffffffff", "fffffffeffffffffffffffff3c348eabddc0ec4d"}) {
    std::array<std::uint8_t, 20> d;
    const Bytes bytes = test::BytesFromHex(hex);
    std::copy(bytes.begin(), bytes.end(), d.begin());
    digests.push_back(d);
  }
  for (int i = 0; i < 2000; ++i) {
    std::array<std::uint8_t, 20> d;
    for (auto& b : d) b = static_cast<std::uint8_t>(random());
    digests.push_back(d);
  }
  for (const auto& digest : digests) {
    // The digest is read as a 160-bit big-endian integer. BN_nnmod gives the non-negative
    // remainder, and bn2binpad writes it as 16 big-endian bytes to compare with DigestScalarVar.
    BIGNUM* e = BN_bin2bn(digest.data(), 20, nullptr);
    BN_nnmod(e, e, n, context);
    Integer128 expected;
    BN_bn2binpad(e, expected.data(), 16);
    // Both sides are compared as hex text, and the failing digest is printed after them.
    EXPECT_EQ(test::HexOf(DigestScalarVar(digest).data(), 16), test::HexOf(expected.data(), 16))
        << test::HexOf(digest.data(), 20);
    BN_free(e);
  }
  BN_free(n);
  BN_CTX_free(context);
}

TEST(PublicArithmetic, ProductsAndSumsAsBignumComputesThem) {
  std::mt19937_64 random(test::TestSeed());
  BN_CTX* context = BN_CTX_new();
  // Both moduli are checked, each with 500 random pairs.
  for (const Integer128& m : {kCurve.p, kCurve.n}) {
    BIGNUM* bm = Bn(m);
    for (int i = 0; i < 500; ++i) {
      Integer128 a = RandomInteger(random), b = RandomInteger(random);
      // Below m, and now and then m - 1, the largest operand.
      a = ReduceBytesVar(a, m);
      // Every 50th b is the single byte ff reduced, that is 255. This also shows that
      // ReduceBytesVar accepts inputs shorter than 16 bytes.
      b = i % 50 == 0 ? ReduceBytesVar(test::BytesFromHex("ff"), m) : ReduceBytesVar(b, m);
      // One iteration in 50 overwrites a with m - 1, so that sums and products reach their
      // largest. For example, with b = 255 the sum is m + 254, which must come back as 254.
      if (i % 50 == 1) {
        BIGNUM* top = BN_dup(bm);
        BN_sub_word(top, 1);
        BN_bn2binpad(top, a.data(), 16);
        BN_free(top);
      }
      // Fresh BIGNUMs for each iteration, all freed together at its end.
      BIGNUM *ba = Bn(a), *bb = Bn(b), *product = BN_new(), *sum = BN_new();
      BN_mod_mul(product, ba, bb, bm, context);
      BN_mod_add(sum, ba, bb, bm, context);
      Integer128 expectedProduct, expectedSum;
      BN_bn2binpad(product, expectedProduct.data(), 16);
      BN_bn2binpad(sum, expectedSum.data(), 16);
      EXPECT_EQ(MultiplyModuloVar(a, b, m), expectedProduct);
      EXPECT_EQ(AddModuloVar(a, b, m), expectedSum);
      for (BIGNUM* x : {ba, bb, product, sum}) BN_free(x);
    }
    BN_free(bm);
  }
  BN_CTX_free(context);
}

TEST(KeyTexts, LibraryKeysAndSignaturesAreOpenSslsIntegers) {
  const LibraryKey key = MakeLibraryKey();
  // IsOnCurveVar is a check independent of OpenSSL; the block below then confirms the point
  // through OpenSSL.
  EXPECT_TRUE(IsOnCurveVar(key.point));
  // d*G by OpenSSL is the library's public key.
  BN_CTX* context = BN_CTX_new();
  BIGNUM *p = Bn(kCurve.p), *a = Bn(kCurve.a), *b = Bn(kCurve.b), *gx = Bn(kCurve.g.x),
         *gy = Bn(kCurve.g.y), *n = Bn(kCurve.n), *d = Bn(key.d), *x = BN_new(), *y = BN_new();
  // The group is built from velmora's raw parameters. OpenSSL's d·G is therefore computed with
  // none of the library's arithmetic.
  EC_GROUP* group = EC_GROUP_new_curve_GFp(p, a, b, context);
  EC_POINT* g = EC_POINT_new(group);
  EC_POINT* q = EC_POINT_new(group);
  ASSERT_EQ(EC_POINT_set_affine_coordinates(group, g, gx, gy, context), 1);
  // The generator is set with order n and cofactor 1.
  ASSERT_EQ(EC_GROUP_set_generator(group, g, n, BN_value_one()), 1);
  // With d as the generator scalar and no second point, EC_POINT_mul gives q = d·G.
  ASSERT_EQ(EC_POINT_mul(group, q, d, nullptr, nullptr, context), 1);
  ASSERT_EQ(EC_POINT_get_affine_coordinates(group, q, x, y, context), 1);
  PointBytes expected;
  // ToInteger128 fails when a coordinate does not fit 16 bytes, which the assertion turns into a
  // test failure.
  ASSERT_TRUE(test::ToInteger128(x, expected.x) && test::ToInteger128(y, expected.y));
  EXPECT_EQ(key.point.x, expected.x);
  EXPECT_EQ(key.point.y, expected.y);
  EC_POINT_free(g);
  EC_POINT_free(q);
  EC_GROUP_free(group);
  for (BIGNUM* v : {p, a, b, gx, gy, n, d, x, y}) BN_free(v);
  BN_CTX_free(context);

  // Round trips of the texts.
  char publicText[VELMORA_PUBLIC_KEY_BUFFER];
  // Writing the decoded point and scalar back must reproduce the library's exact strings, so the
  // text round trip loses nothing.
  PublicKeyToText(key.point, publicText);
  EXPECT_STREQ(publicText, key.publicText);
  char privateText[VELMORA_PRIVATE_KEY_BUFFER];
  PrivateKeyToText(key.d, privateText);
  EXPECT_STREQ(privateText, key.privateText);
  PointBytes unused;
  // Wrong lengths and characters outside the base64 alphabet are refused.
  EXPECT_FALSE(PublicKeyFromText("short", unused));
  EXPECT_FALSE(PublicKeyFromText("0+QXmBYclZy8Czf9IXCsSpweAXE4iwq6y25fh+MZTC*=", unused));

  // A library signature verifies in OpenSSL with the exported key, e as digest.
  const char message[] = "Pay Bob 10 coins.\n";
  char signatureText[VELMORA_SIGNATURE_BUFFER];
  // sizeof message - 1 leaves out the terminating NUL, both here and in the SHA1 call below.
  ASSERT_EQ(ECDSA_Sign(key.privateText, message, sizeof message - 1, signatureText), 1);
  Integer128 r, s;
  ASSERT_TRUE(SignatureFromText(signatureText, r, s));
  char again[VELMORA_SIGNATURE_BUFFER];
  SignatureToText(r, s, again);
  EXPECT_STREQ(again, signatureText);
  const Bytes info = PublicKeyInfoOf(key.point);
  const unsigned char* cursor = info.data();
  EVP_PKEY* publicKey = d2i_PUBKEY(nullptr, &cursor, static_cast<long>(info.size()));
  ASSERT_NE(publicKey, nullptr);
  std::uint8_t digest[20];
  SHA1(reinterpret_cast<const unsigned char*>(message), sizeof message - 1, digest);
  // OpenSSL keeps only as many leading digest bits as n has (128), so passing the 16 bytes of e
  // makes it verify against e itself. The library's signature must therefore be over SHA-1 reduced
  // mod n.
  const Integer128 e = DigestScalarVar(digest);
  const Bytes der = SignatureValueOf(r, s);
  EVP_PKEY_CTX* verify = EVP_PKEY_CTX_new(publicKey, nullptr);
  ASSERT_EQ(EVP_PKEY_verify_init(verify), 1);
  EXPECT_EQ(EVP_PKEY_verify(verify, der.data(), der.size(), e.data(), e.size()), 1);
  // And not with the digest's leftmost 128 bits, as a standard tool would take them.
  EXPECT_NE(EVP_PKEY_verify(verify, der.data(), der.size(), digest, 16), 1);
  EVP_PKEY_CTX_free(verify);
  EVP_PKEY_free(publicKey);
}

TEST(PublicKeyInfo, OpenSslReadsOursAndWritesTheSameBytes) {
  for (int i = 0; i < 8; ++i) {
    const LibraryKey key = MakeLibraryKey();
    const Bytes info = PublicKeyInfoOf(key.point);
    // OpenSSL must read the library's encoding and find the same point that ReadPublicKeyInfo
    // reads back from it.
    const auto read = test::OpenSslReadPublicKey(info);
    ASSERT_TRUE(read.has_value()) << test::HexOf(info);
    EXPECT_EQ(read->x, key.point.x);
    EXPECT_EQ(read->y, key.point.y);
    PointBytes back;
    std::string problem;
    // On failure, problem holds the reader's reason, which is printed with the assertion.
    EXPECT_EQ(ReadPublicKeyInfo(info, back, problem), Decoded::ok) << problem;
    EXPECT_EQ(back.x, key.point.x);
    EXPECT_EQ(back.y, key.point.y);
  }
}

TEST(PublicKeyInfo, ReadsKeysOpenSslMakesOnTheCurve) {
  for (int i = 0; i < 8; ++i) {
    EVP_PKEY* key = OpenSslKeyOnOurCurve();
    unsigned char* der = nullptr;
    // OpenSSL's own DER for a key on velmora's curve. ReadPublicKeyInfo must accept it and agree
    // with the point OpenSSL reports.
    const int length = i2d_PUBKEY(key, &der);
    ASSERT_GT(length, 0);
    PointBytes point, expected;
    std::string problem;
    EXPECT_EQ(ReadPublicKeyInfo({der, static_cast<std::size_t>(length)}, point, problem),
              Decoded::ok)
        << problem;
    ASSERT_TRUE(test::PublicPointOf(key, expected));
    EXPECT_EQ(point.x, expected.x);
    EXPECT_EQ(point.y, expected.y);
    OPENSSL_free(der);
    EVP_PKEY_free(key);
  }
}

TEST(SignatureValue, OursIsOpenSslsEncoding) {
  std::mt19937_64 random(test::TestSeed());
  for (int i = 0; i < 300; ++i) {
    Integer128 r = RandomInteger(random), s = RandomInteger(random);
    // Short values, and values with the top bit set, which take a zero byte in front.
    if (i % 3 == 0) std::fill(r.begin(), r.begin() + random() % 16, 0);
    // For every fourth i, s's top bit is set, so its INTEGER needs a leading 00 to stay positive.
    if (i % 4 == 0) s[0] |= 0x80;
    // For every fifth i, s keeps only its last byte, which may itself be zero.
    if (i % 5 == 0) std::fill(s.begin(), s.end() - 1, 0);
    const Bytes der = SignatureValueOf(r, s);
    const auto read = test::OpenSslReadSignature(der);
    ASSERT_TRUE(read.has_value()) << test::HexOf(der);
    EXPECT_EQ(read->r, r);
    EXPECT_EQ(read->s, s);
    Integer128 r2, s2;
    std::string problem;
    EXPECT_EQ(ReadSignatureValue(der, r2, s2, problem), Decoded::ok) << problem;
    EXPECT_EQ(r2, r);
    EXPECT_EQ(s2, s);
  }
}

// The outermost element's length made to fit the bytes again, so that a change
// inside is judged by what it did there rather than by the outer length.
void MendOuterLength(Bytes& bytes) {
  // Short form: when the outer length byte is below 0x80 and the content is under 128 bytes, the
  // byte is rewritten. For example, a 10-byte input starting 30 gets length 8.
  if (bytes.size() >= 2 && bytes[1] < 0x80 && bytes.size() - 2 < 0x80) {
    bytes[1] = static_cast<std::uint8_t>(bytes.size() - 2);
  } else if (bytes.size() >= 3 && bytes[1] == 0x81 && bytes.size() - 3 >= 0x80 &&
             bytes.size() - 3 <= 0xff) {
    // One-byte long form (0x81) with content of 128 to 255 bytes. Other forms are left as they
    // are, so those inputs keep a mismatched outer length.
    bytes[2] = static_cast<std::uint8_t>(bytes.size() - 3);
  }
}

// A random change of the kind a damaged or hostile file brings: a bit or a
// byte changed (often to a value that matters in DER), bytes cut off, put in
// or taken out, a short length written long, a zero put before a value.
Bytes Mutated(const Bytes& valid, std::mt19937_64& random) {
  Bytes bytes = valid;
  // Applies one to three changes in a row.
  const int changes = 1 + static_cast<int>(random() % 3);
  // The loop stops once the input is empty, because the next position is taken modulo its size.
  for (int c = 0; c < changes && !bytes.empty(); ++c) {
    const std::size_t at = random() % bytes.size();
    // Nine kinds of change. The default branch (6) appends a random byte.
    switch (random() % 9) {
      case 7:
        // A 0x81 placed before a byte below 0x80 turns a short length, if that byte was one, into
        // a long form that DER allows only from 128 up.
        if (bytes[at] < 0x80) bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 0x81);
        break;
      case 8:
        if (at > 0) {
          // Raising the preceding byte and inserting 00 makes a leading zero inside a value while
          // its length, if the preceding byte was that length, stays consistent.
          ++bytes[at - 1];
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 0x00);
        }
        break;
      case 0:
        bytes[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        break;
      case 1: {
        // DER's SEQUENCE and INTEGER tags, the bytes at the short and long length boundaries, and
        // the extreme values.
        constexpr std::uint8_t kTelling[] = {0x00, 0x01, 0x7f, 0x80, 0x81, 0x82, 0xff, 0x30, 0x02};
        bytes[at] = kTelling[random() % sizeof kTelling];
        break;
      }
      case 2:
        // Steps the byte by one either way, wrapping modulo 256.
        bytes[at] = static_cast<std::uint8_t>(bytes[at] + (random() % 2 ? 1 : -1));
        break;
      case 3:
        // Cuts the input off at the position.
        bytes.resize(at);
        break;
      case 4:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     static_cast<std::uint8_t>(random() % 2 ? 0 : random()));
        break;
      case 5:
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        bytes.push_back(static_cast<std::uint8_t>(random()));
        break;
    }
  }
  // Half the inputs have their outer length mended, so they are judged on the inner change. The
  // other half also test length mismatches.
  if (random() % 2 == 0) MendOuterLength(bytes);
  return bytes;
}

TEST(DerOracle, SignatureVerdictsAreOpenSsls) {
  std::mt19937_64 random(test::TestSeed());
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    Integer128 r = RandomInteger(random), s = RandomInteger(random);
    // Even i clear r's top bit, so r encodes without a leading zero byte.
    if (i % 2 == 0) r[0] &= 0x7f;
    // Every third i keeps only s's last byte, giving one-byte INTEGERs.
    if (i % 3 == 0) std::fill(s.begin(), s.begin() + 15, 0);
    const Bytes input = Mutated(SignatureValueOf(r, s), random);
    const auto theirs = test::OpenSslReadSignature(input);
    Integer128 r2, s2;
    std::string problem;
    const bool ours = ReadSignatureValue(input, r2, s2, problem) == Decoded::ok;
    // The verdicts must agree exactly, accept or refuse. The failing input is printed in hex with
    // this reader's reason.
    ASSERT_EQ(ours, theirs.has_value()) << test::HexOf(input) << ": " << problem;
    // When both accept, the values read must agree as well.
    if (ours) {
      ++accepted;
      EXPECT_EQ(r2, theirs->r);
      EXPECT_EQ(s2, theirs->s);
    }
  }
  // The mutations must leave some inputs valid, or the comparison shows little.
  EXPECT_GT(accepted, 100);
}

TEST(DerOracle, PublicKeyVerdictsAreOpenSsls) {
  std::mt19937_64 random(test::TestSeed());
  const LibraryKey key = MakeLibraryKey();
  const Bytes valid = PublicKeyInfoOf(key.point);
  // Where the base point's form byte lies: OCTET STRING of 33 bytes, 04.
  constexpr std::uint8_t kBaseStart[] = {0x04, 0x21, 0x04};
  // The 2 skips the OCTET STRING header to the form byte. If the pattern is missing, search
  // returns the end, baseAt becomes size + 2, and ASSERT_LT stops the test.
  const std::size_t baseAt =
      std::search(valid.begin(), valid.end(), std::begin(kBaseStart), std::end(kBaseStart)) -
      valid.begin() + 2;
  ASSERT_LT(baseAt, valid.size());
  int accepted = 0;
  for (int i = 0; i < 3000; ++i) {
    // i == 0 checks the unmutated encoding first, so accepted is at least 1 when both readers take
    // it.
    const Bytes input = i == 0 ? valid : Mutated(valid, random);
    const auto theirs = test::OpenSslReadPublicKey(input);
    PointBytes point;
    std::string problem;
    const bool ours = ReadPublicKeyInfo(input, point, problem) == Decoded::ok;
    // A mutated 04 can make the hybrid form (06 or 07, x, y). Of a public
    // point OpenSSL reads it and RFC 5480 forbids it; of the base point it is
    // read here as X9.62 allows, where OpenSSL holds the input to its own
    // encoding of the parameters, with 04.
    const bool hybridPoint = theirs.has_value() && (input[input.size() - 33] | 1) == 0x07;
    Bytes withUncompressedBase = input;
    // (x | 1) == 7 matches 06 and 07. The comma expression writes 04 back at baseAt in the copy
    // and compares it with valid, so hybridBase holds only when the base form byte is the sole
    // change.
    const bool hybridBase = input.size() == valid.size() && (input[baseAt] | 1) == 0x07 &&
                            (withUncompressedBase[baseAt] = 0x04, withUncompressedBase == valid);
    // This reader must accept what OpenSSL accepts, except a hybrid public point, and must also
    // accept the hybrid base point that OpenSSL refuses.
    ASSERT_EQ(ours, (theirs.has_value() && !hybridPoint) || hybridBase)
        << test::HexOf(input) << ": " << problem;
    if (ours) {
      ++accepted;
      // Where OpenSSL refused (the hybrid base), only the base byte changed, so the expected point
      // is the original key's.
      const PointBytes expected = theirs.value_or(key.point);
      EXPECT_EQ(point.x, expected.x);
      EXPECT_EQ(point.y, expected.y);
    }
  }
  EXPECT_GT(accepted, 0);
}

// Hand-made malformed signatures: each refused here with its reason, and by
// the OpenSSL oracle.
TEST(DerReader, RefusesWhatDerDoesNotAllowAndSaysWhy) {
  struct Case {
    const char* hex;
    const char* problem;
  };
  const Case kCases[] = {
      {"", "the data ends where an element was due (at byte 0)"},
      {"3007020101020101", "an element longer than the data that holds it (at byte 0)"},
      {"30800201010201010000", "an indefinite length (at byte 0)"},
      {"3081060201010201 01", "a length that is not in its shortest form (at byte 0)"},
      {"308200060201010201 01", "a length that is not in its shortest form (at byte 0)"},
      {"30060202000102 0101", "an INTEGER that is not in its shortest form (at byte 4)"},
      {"3006020180020101", "r is negative (at byte 4)"},
      {"30050200020101", "an INTEGER of no bytes (at byte 4)"},
      {"3006020101020101 00", "1 byte after the end of the signature (at byte 8)"},
      {"3007020101020101 00", "1 byte after the end of the signature (at byte 8)"},
      {"3006020101020101 0000", "2 bytes after the end of the signature (at byte 8)"},
      {"3116020101020101", "element 0x31 where 0x30 was due (at byte 0)"},
      {"1f06020101020101", "a tag in the long form (at byte 0)"},
      {"30850000000006020101020101", "a length of more than 16 MiB (at byte 0)"},
      {"3017021201000000000000000000000000000000000000 020101",
       "r is larger than 128 bits (at byte 2)"},
      {"30160211010000000000000000000000000000000002 0101",
       "r is larger than 128 bits (at byte 2)"},
  };
  // Spaces only mark element boundaries in the hex above and are stripped before decoding.
  for (const Case& c : kCases) {
    std::string hex;
    for (char ch : std::string(c.hex)) {
      if (ch != ' ') hex += ch;
    }
    const Bytes input = test::BytesFromHex(hex);
    Integer128 r, s;
    std::string problem;
    // Each case must be malformed with the exact reason text, including the byte offset.
    EXPECT_EQ(ReadSignatureValue(input, r, s, problem), Decoded::malformed) << c.hex;
    EXPECT_EQ(problem, c.problem) << c.hex;
    EXPECT_FALSE(test::OpenSslReadSignature(input).has_value()) << c.hex;
  }
  // A long length with a zero in front: only lengths from 128 up are written long.
  const LibraryKey key = MakeLibraryKey();
  Bytes info = PublicKeyInfoOf(key.point);
  // The info is longer than 127 bytes, so its outer length is written 81 LL. Rewriting it as 82 00
  // LL keeps the value but not the shortest form.
  ASSERT_EQ(info[1], 0x81);
  info[1] = 0x82;
  info.insert(info.begin() + 2, 0x00);
  PointBytes point;
  std::string problem;
  EXPECT_EQ(ReadPublicKeyInfo(info, point, problem), Decoded::malformed);
  EXPECT_EQ(problem, "a length that is not in its shortest form (at byte 0)");
  EXPECT_FALSE(test::OpenSslReadPublicKey(info).has_value());
}

// The parts of a SubjectPublicKeyInfo, velmora's unless a case changes one.
struct InfoParts {
  // Every default matches velmora's own encoding; each case changes one part.
  Bytes algorithm = test::BytesFromHex("2a8648ce3d0201");
  std::uint32_t version = 1;
  Bytes fieldType = test::BytesFromHex("2a8648ce3d0101");
  Bytes p = test::BytesFromHex(VELMORA_CURVE_P);
  Bytes a = test::BytesFromHex(VELMORA_CURVE_A);
  Bytes b = test::BytesFromHex(VELMORA_CURVE_B);
  // An empty seed or cofactor leaves that element out of the encoding.
  Bytes seed;  // none when empty
  Bytes base = test::BytesFromHex("04" VELMORA_CURVE_GX VELMORA_CURVE_GY);
  Bytes n = test::BytesFromHex(VELMORA_CURVE_N);
  Bytes cofactor = {1};  // none when empty
  // The BIT STRING content, set by the test from the encoded key point.
  Bytes point;
};

// Each DerOpen returns the position that its matching DerClose fills with the length, so opens and
// closes must nest. The order follows SubjectPublicKeyInfo with X9.62 ECParameters: version,
// field, curve (a, b, optional seed), base, order, optional cofactor.
Bytes PublicKeyInfoOf(const InfoParts& parts) {
  std::uint8_t buffer[1024];
  DerWriter w{buffer};
  const std::size_t info = DerOpen(w, kDerSequence);
  const std::size_t algorithm = DerOpen(w, kDerSequence);
  DerWriteElement(w, kDerObjectIdentifier, parts.algorithm);
  const std::size_t parameters = DerOpen(w, kDerSequence);
  DerWriteSmallInteger(w, parts.version);
  const std::size_t field = DerOpen(w, kDerSequence);
  DerWriteElement(w, kDerObjectIdentifier, parts.fieldType);
  DerWriteUnsigned(w, parts.p);
  DerClose(w, field);
  const std::size_t curve = DerOpen(w, kDerSequence);
  DerWriteElement(w, kDerOctetString, parts.a);
  DerWriteElement(w, kDerOctetString, parts.b);
  if (!parts.seed.empty()) DerWriteBitString(w, parts.seed);
  DerClose(w, curve);
  DerWriteElement(w, kDerOctetString, parts.base);
  DerWriteUnsigned(w, parts.n);
  if (!parts.cofactor.empty()) DerWriteUnsigned(w, parts.cofactor);
  DerClose(w, parameters);
  DerClose(w, algorithm);
  DerWriteBitString(w, parts.point);
  DerClose(w, info);
  EXPECT_FALSE(w.overflow);
  return Written(w);
}

TEST(CurveParameters, SayWhatDiffersFromVelmorasCurve) {
  const LibraryKey key = MakeLibraryKey();
  InfoParts ours;
  std::uint8_t encoded[33];
  EncodePoint(key.point, encoded);
  ours.point.assign(encoded, encoded + 33);
  // The hand-built encoding must equal the library's byte for byte. Each case below then differs
  // from velmora's by its one change only.
  ASSERT_EQ(test::HexOf(PublicKeyInfoOf(ours)), test::HexOf(PublicKeyInfoOf(key.point)));
  // The parity of G's y, from the last byte of its big-endian form. It chooses which compressed
  // prefix names G (03 for odd, 02 for even) and which names the other point with the same x.
  const bool oddY = (kCurve.g.y[15] & 1) != 0;

  struct Case {
    const char* name;
    void (*change)(InfoParts&, bool oddY);
    Decoded outcome;
    const char* problem;
  };
  // Problem texts are compared by prefix only. For ok cases the expected text is empty, so the
  // problem string is not checked at all.
  const Case kCases[] = {
      {"as written", [](InfoParts&, bool) {}, Decoded::ok, ""},
      {"another b", [](InfoParts& c, bool) { c.b.back() ^= 3; }, Decoded::foreign,
       "its coefficient b differs: 0x64dce90633842dfe1122203ddc8cd376, velmora's is "
       "0x64dce90633842dfe1122203ddc8cd375"},
      {"another p", [](InfoParts& c, bool) { c.p.back() = 0x61; }, Decoded::foreign,
       "its field prime p differs: 0xffffffffffffffff0000000000000061, velmora's is "
       "0xffffffffffffffff0000000000000017"},
      {"a longer n", [](InfoParts& c, bool) { c.n.insert(c.n.begin(), 8, 0x11); }, Decoded::foreign,
       "its order n differs: 24 bytes long, velmora's has 16"},
      {"a shorter a", [](InfoParts& c, bool) { c.a.erase(c.a.begin()); }, Decoded::foreign,
       "its coefficient a differs: 0x00ffffffffffffff0000000000000014, velmora's is "
       "0xffffffffffffffff0000000000000014"},
      {"cofactor 4", [](InfoParts& c, bool) { c.cofactor = {4}; }, Decoded::foreign,
       "its cofactor is 0x04, not 1"},
      {"version 2", [](InfoParts& c, bool) { c.version = 2; }, Decoded::foreign,
       "its ECParameters have version 2, not 1"},
      {"binary field", [](InfoParts& c, bool) { c.fieldType.back() = 2; }, Decoded::foreign,
       "its field is a binary one (characteristic two), not velmora's prime field"},
      {"RSA", [](InfoParts& c, bool) { c.algorithm = test::BytesFromHex("2a864886f70d010101"); },
       Decoded::foreign,
       "its algorithm is rsaEncryption (1.2.840.113549.1.1.1), not an EC key (id-ecPublicKey)"},
      {"another base point",
       [](InfoParts& c, bool) {
         // Swapping x and y gives a different base point.
         c.base = test::BytesFromHex("04" VELMORA_CURVE_GY VELMORA_CURVE_GX);
       },
       Decoded::foreign, "its base point differs: 0x040ba27eed"},
      {"the other compressed base point",
       [](InfoParts& c, bool odd) {
         // The prefix of the wrong parity names the other point with G's x, so it is refused.
         c.base = test::BytesFromHex(std::string(odd ? "02" : "03") + VELMORA_CURVE_GX);
       },
       Decoded::foreign, "its base point differs"},
      // What the standards allow and OpenSSL or others may write: read alike.
      {"compressed base point",
       [](InfoParts& c, bool odd) {
         // The matching prefix is G compressed, which the reader accepts.
         c.base = test::BytesFromHex(std::string(odd ? "03" : "02") + VELMORA_CURVE_GX);
       },
       Decoded::ok, ""},
      {"hybrid base point", [](InfoParts& c, bool odd) { c.base[0] = odd ? 0x07 : 0x06; },
       Decoded::ok, ""},
      {"no cofactor", [](InfoParts& c, bool) { c.cofactor.clear(); }, Decoded::ok, ""},
      {"a seed", [](InfoParts& c, bool) { c.seed = test::BytesFromHex("0123456789"); }, Decoded::ok,
       ""},
      {"a with a leading zero", [](InfoParts& c, bool) { c.a.insert(c.a.begin(), 0); }, Decoded::ok,
       ""},
      // The point itself.
      {"point off the curve", [](InfoParts& c, bool) { c.point.back() ^= 1; }, Decoded::foreign,
       "its public key is a point that is not on velmora's curve"},
      {"compressed point",
       [](InfoParts& c, bool) {
         // The last byte of the 33-byte point is y's low byte. resize keeps 04 and x, and the
         // prefix then replaces 04, giving a 17-byte compressed point.
         const std::uint8_t prefix = (c.point.back() & 1) ? 0x03 : 0x02;
         c.point.resize(17);
         c.point[0] = prefix;
       },
       Decoded::unsupported, "its public key is a compressed point"},
      {"short point", [](InfoParts& c, bool) { c.point.pop_back(); }, Decoded::foreign,
       "its public key is a point that is not 33 bytes"},
  };
  for (const Case& c : kCases) {
    InfoParts parts = ours;
    // Each case starts from a fresh copy of the unchanged parts.
    c.change(parts, oddY);
    const Bytes input = PublicKeyInfoOf(parts);
    PointBytes point;
    std::string problem;
    EXPECT_EQ(ReadPublicKeyInfo(input, point, problem), c.outcome) << c.name << ": " << problem;
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.name;
    if (c.outcome == Decoded::ok) {
      EXPECT_EQ(point.x, key.point.x) << c.name;
      EXPECT_EQ(point.y, key.point.y) << c.name;
    }
  }
}

TEST(CurveParameters, NameTheCurveOfAKeyOnAnother) {
  // A P-256 key from OpenSSL, encoded with its named-curve identifier rather than explicit
  // parameters.
  EVP_PKEY* key = EVP_EC_gen("prime256v1");
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  PointBytes point;
  std::string problem;
  EXPECT_EQ(ReadPublicKeyInfo({der, static_cast<std::size_t>(length)}, point, problem),
            Decoded::foreign);
  EXPECT_EQ(problem,
            "it names the curve prime256v1 (P-256) (1.2.840.10045.3.1.7) rather than giving "
            "velmora's");
  OPENSSL_free(der);
  EVP_PKEY_free(key);
}

TEST(CurveParameters, PointsOnTheCurveAreFieldElements) {
  const LibraryKey key = MakeLibraryKey();
  EXPECT_TRUE(IsOnCurveVar(key.point));
  EXPECT_TRUE(IsOnCurveVar(kCurve.g));
  PointBytes off = key.point;
  off.y[15] ^= 1;
  EXPECT_FALSE(IsOnCurveVar(off));
  // x + p satisfies the equation as x does, but is no field element.
  PointBytes beyond = kCurve.g;
  // With x = p, x is congruent to 0, so only a range check can refuse it.
  beyond.x = kCurve.p;
  EXPECT_FALSE(IsOnCurveVar(beyond));
}

// OpenSSL's private keys on the curve, SEC 1 and PKCS#8, read here; and ours,
// written as PKCS#8, byte for byte what OpenSSL writes for the same key.
TEST(PrivateKey, ReadsOpenSslsKeysAndWritesItsPkcs8) {
  for (int i = 0; i < 4; ++i) {
    EVP_PKEY* key = OpenSslKeyOnOurCurve();
    BIGNUM* secret = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &secret), 1);
    Integer128 d;
    ASSERT_TRUE(test::ToInteger128(secret, d));
    // BN_clear_free wipes the scalar before freeing it.
    BN_clear_free(secret);
    PointBytes q;
    ASSERT_TRUE(test::PublicPointOf(key, q));

    unsigned char* sec1 = nullptr;
    // For an EC key, i2d_PrivateKey gives the SEC 1 ECPrivateKey, and EVP_PKEY2PKCS8 wraps the
    // same key as PKCS#8.
    const int sec1Length = i2d_PrivateKey(key, &sec1);
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    unsigned char* pkcs8 = nullptr;
    const int pkcs8Length = i2d_PKCS8_PRIV_KEY_INFO(info, &pkcs8);
    ASSERT_GT(sec1Length, 0);
    ASSERT_GT(pkcs8Length, 0);

    // Both encodings must yield the same d and the public point embedded in them.
    for (const bool isPkcs8 : {false, true}) {
      PrivateKeyBytes read;
      std::string problem;
      const Decoded decoded =
          isPkcs8
              ? ReadPrivateKeyInfo({pkcs8, static_cast<std::size_t>(pkcs8Length)}, read, problem)
              : ReadEcPrivateKey({sec1, static_cast<std::size_t>(sec1Length)}, read, problem);
      ASSERT_EQ(decoded, Decoded::ok) << problem;
      EXPECT_EQ(read.d, d);
      ASSERT_TRUE(read.hasPublicKey);
      EXPECT_EQ(read.q.x, q.x);
      EXPECT_EQ(read.q.y, q.y);
    }

    PrivateKeyBytes ours;
    ours.d = d;
    ours.q = q;
    ours.hasPublicKey = true;
    std::uint8_t buffer[512];
    DerWriter writer{buffer};
    // Writing from d and q must reproduce OpenSSL's PKCS#8 bytes exactly.
    WritePrivateKeyInfo(writer, ours);
    EXPECT_EQ(test::HexOf(Written(writer)),
              test::HexOf(pkcs8, static_cast<std::size_t>(pkcs8Length)));

    OPENSSL_free(sec1);
    OPENSSL_free(pkcs8);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(key);
  }
}

TEST(PrivateKey, RefusesScalarsOutOfRangeAndKeysWithoutCurve) {
  const LibraryKey key = MakeLibraryKey();
  // The DER of velmora's curve parameters as hex, for embedding in the hand-made keys.
  const std::string curve = [] {
    std::uint8_t buffer[256];
    DerWriter writer{buffer};
    WriteCurveParameters(writer);
    return test::HexOf(Written(writer));
  }();
  // SEC 1: 30 LL 020101 0410 d a081LL params (public key left out).
  const auto sec1 = [&](const std::string& d, bool withCurve) {
    // The [0] tag with a one-byte long length (a0 81 LL) wraps the parameters when withCurve is
    // set.
    const std::string parameters = withCurve
                                       ? "a081" +
                                             test::HexOf(std::vector<std::uint8_t>{
                                                 static_cast<std::uint8_t>(curve.size() / 2)}) +
                                             curve
                                       : "";
    const std::string body =
        "020101"
        "0410" +
        d + parameters;
    // Two hex characters per byte. The outer length uses the short form below 128 and 81 LL
    // otherwise.
    const std::size_t length = body.size() / 2;
    return test::BytesFromHex(
        (length < 128 ? "30" : "3081") +
        test::HexOf(std::vector<std::uint8_t>{static_cast<std::uint8_t>(length)}) + body);
  };
  struct Case {
    std::string d;
    bool withCurve;
    Decoded outcome;
    const char* problem;
  };
  // The library's own d is accepted. Zero and n fall outside 1..n-1, and a key with no parameters
  // names no curve.
  const Case kCases[] = {
      {test::HexOf(key.d.data(), 16), true, Decoded::ok, ""},
      {std::string(32, '0'), true, Decoded::foreign, "its private key is not in 1..n-1"},
      {VELMORA_CURVE_N, true, Decoded::foreign, "its private key is not in 1..n-1"},
      {test::HexOf(key.d.data(), 16), false, Decoded::foreign,
       "it names no curve (its ECPrivateKey has no parameters)"},
  };
  for (const Case& c : kCases) {
    PrivateKeyBytes read;
    std::string problem;
    EXPECT_EQ(ReadEcPrivateKey(sec1(c.d, c.withCurve), read, problem), c.outcome) << problem;
    EXPECT_EQ(problem, c.problem);
    if (c.outcome == Decoded::ok) {
      EXPECT_EQ(read.d, key.d);
      // The SEC 1 built here leaves the public key out, so none must be reported.
      EXPECT_FALSE(read.hasPublicKey);
    }
  }
}

TEST(Pem, RoundTripsAndReadsWhatOthersWrite) {
  const LibraryKey key = MakeLibraryKey();
  const Bytes der = PublicKeyInfoOf(key.point);
  const std::string pem = PemEncode("PUBLIC KEY", der);
  // 64 characters a line, as OpenSSL writes it.
  EXPECT_EQ(pem.find('\n'), std::string("-----BEGIN PUBLIC KEY-----").size());
  // The first base64 line starts at offset 27. Its newline at offset 27 + 64 shows a full
  // 64-character line.
  EXPECT_EQ(pem.substr(27, 65).back(), '\n');
  constexpr std::string_view kLabels[] = {"PUBLIC KEY"};
  struct Case {
    const char* name;
    std::string text;
    Decoded outcome;
    const char* problem;
  };
  std::string crlf;
  // The same PEM with every LF turned into CR LF.
  for (char c : pem) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string spaced = pem;
  // Offset 40 falls inside the first base64 line, so the two spaces sit within the base64 text.
  spaced.insert(40, "  ");
  // Only the base64 lines between the BEGIN and END lines, reused by the header cases.
  const std::string body = pem.substr(27, pem.find("-----END") - 27);
  const Case kCases[] = {
      {"as written", pem, Decoded::ok, ""},
      {"CR LF", crlf, Decoded::ok, ""},
      {"text around and another block first",
       "Key of alice\n-----BEGIN EC PARAMETERS-----\nBggqhkjOPQMBBw==\n-----END EC "
       "PARAMETERS-----\n" +
           pem + "trailing words\n",
       Decoded::ok, ""},
      {"spaces in the base64", spaced, Decoded::ok, ""},
      {"no block", "hello\n", Decoded::foreign, "it holds no PEM block (a -----BEGIN line)"},
      {"another block", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
       Decoded::foreign, "it holds CERTIFICATE, not PUBLIC KEY"},
      {"no end", pem.substr(0, pem.find("-----END")), Decoded::malformed,
       "its PUBLIC KEY block has no -----END PUBLIC KEY----- line"},
      {"another end", pem.substr(0, pem.find("-----END")) + "-----END PRIVATE KEY-----\n",
       Decoded::malformed, "its PUBLIC KEY block ends with -----END PRIVATE KEY-----"},
      {"not base64", "-----BEGIN PUBLIC KEY-----\nAB*D\n-----END PUBLIC KEY-----\n",
       Decoded::malformed, "its PUBLIC KEY block is not base64 (line 1 of the block)"},
      {"cut quad", "-----BEGIN PUBLIC KEY-----\nABCDE\n-----END PUBLIC KEY-----\n",
       Decoded::malformed, "its PUBLIC KEY block is not whole base64"},
      {"after padding", "-----BEGIN PUBLIC KEY-----\nAA==AAAA\n-----END PUBLIC KEY-----\n",
       Decoded::malformed, "its PUBLIC KEY block goes on after its \"=\" padding"},
      {"empty", "-----BEGIN PUBLIC KEY-----\n-----END PUBLIC KEY-----\n", Decoded::malformed,
       "its PUBLIC KEY block is empty"},
      {"header",
       "-----BEGIN PUBLIC KEY-----\nComment: alice\n" + body + "-----END PUBLIC KEY-----\n",
       Decoded::malformed, "its PUBLIC KEY block has a header line"},
      {"traditional encryption",
       "-----BEGIN PUBLIC KEY-----\nProc-Type: 4,ENCRYPTED\n" + body + "-----END PUBLIC KEY-----\n",
       Decoded::unsupported, "its PUBLIC KEY block is encrypted in OpenSSL's traditional way"},
  };
  for (const Case& c : kCases) {
    std::uint8_t out[512];
    std::size_t size = 0;
    std::string_view label;
    std::string problem;
    EXPECT_EQ(PemDecode(c.text, kLabels, out, size, label, problem), c.outcome) << c.name;
    // Compared by prefix, as in the curve cases, so the empty text of an ok case matches any.
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.name;
    if (c.outcome == Decoded::ok) {
      EXPECT_EQ(test::HexOf(out, size), test::HexOf(der)) << c.name;
      EXPECT_EQ(label, "PUBLIC KEY");
    }
  }
  // Larger than the room given.
  std::uint8_t small[16];
  std::size_t size = 0;
  std::string_view label;
  std::string problem;
  // The 16-byte output is smaller than the DER, so the block is refused and the message names the
  // room given.
  EXPECT_EQ(PemDecode(pem, kLabels, small, size, label, problem), Decoded::malformed);
  EXPECT_EQ(problem, "its PUBLIC KEY block is larger than 16 bytes");
}

}  // namespace
}  // namespace velmora::formats
