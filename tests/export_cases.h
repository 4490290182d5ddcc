// Inputs the exports must reject, built from one good key pair and signature.
// Shared by the test of the shared library and the Workspace test; the texts are
// made with OpenSSL's base64 and big numbers, not with the library's own code.
#pragma once

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/velmora.h"
#include "tests/bignum.h"

namespace velmora::test {

// Curve constants of docs/curve.md.
inline constexpr const char* kFieldPrime = "ffffffffffffffff0000000000000017";
inline constexpr const char* kOrder = "ffffffffffffffff3c348eabddc0ec4d";

inline std::string EncodeText(const std::vector<std::uint8_t>& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  text.resize(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                              static_cast<int>(bytes.size())));
  return text;
}

// The first `size` bytes that `text` encodes (OpenSSL pads the result with zeros).
inline std::vector<std::uint8_t> DecodeText(const std::string& text, std::size_t size) {
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  bytes.resize(size);
  return bytes;
}

// 16 bytes, least significant first.
inline std::vector<std::uint8_t> LittleEndian(const BIGNUM* value) {
  std::vector<std::uint8_t> bytes(16);
  BN_bn2lebinpad(value, bytes.data(), 16);
  return bytes;
}

inline Bn FromLittleEndian(const std::uint8_t* bytes) {
  return BnFromLittleEndian(bytes, 16);
}

inline std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a,
                                        const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One key pair and a signature over `message`, made by whichever copy of the
// library the test links.
struct Fixture {
  std::string publicKey;
  std::string privateKey;
  std::string message = "Keys and signatures leave the library only as text.";
  std::string signature;
  std::string otherPublicKey;  // a second pair, for a signature under the wrong key
};

inline Fixture MakeFixture() {
  Fixture f;
  char publicKey[VELMORA_PUBLIC_KEY_BUFFER];
  char privateKey[VELMORA_PRIVATE_KEY_BUFFER];
  char signature[VELMORA_SIGNATURE_BUFFER];
  if (ECDSA_Keygen(publicKey, privateKey) != 1) return f;
  if (ECDSA_Sign(privateKey, f.message.data(), static_cast<std::uint32_t>(f.message.size()),
                 signature) != 1) {
    return f;
  }
  f.publicKey = publicKey;
  f.privateKey = privateKey;
  f.signature = signature;
  char otherPrivateKey[VELMORA_PRIVATE_KEY_BUFFER];
  if (ECDSA_Keygen(publicKey, otherPrivateKey) == 1) f.otherPublicKey = publicKey;
  return f;
}

struct RejectedKey {
  const char* name;
  std::string privateKeyText;
};

inline std::vector<RejectedKey> RejectedPrivateKeys(const Fixture& f) {
  const std::string& key = f.privateKey;
  const Bn n = BnFromHex(kOrder);
  const Bn zero = NewBn();
  const Bn allOnes = BnFromHex("ffffffffffffffffffffffffffffffff");
  std::string foreign = key;
  foreign[5] = '*';
  return {
      {"empty", ""},
      {"23 characters", key.substr(0, 23)},
      {"25 characters", key + "A"},
      {"no padding, 18 bytes", key.substr(0, 22) + "AA"},
      {"one pad, 17 bytes", key.substr(0, 22) + "A="},
      {"character outside the alphabet", foreign},
      {"d = n", EncodeText(LittleEndian(n.get()))},
      {"d = 2^128 - 1", EncodeText(LittleEndian(allOnes.get()))},
      {"d = 0", EncodeText(LittleEndian(zero.get()))},
  };
}

struct RejectedVerification {
  const char* name;
  std::string publicKeyText;
  std::string message;
  std::string signatureText;
};

// Each of these must make ECDSA_Verify return 0.
inline std::vector<RejectedVerification> RejectedVerifications(const Fixture& f) {
  BN_CTX* context = BN_CTX_new();
  const Bn p = BnFromHex(kFieldPrime);
  const Bn n = BnFromHex(kOrder);
  const Bn zero = NewBn();
  const auto point = DecodeText(f.publicKey, 32);
  const auto rs = DecodeText(f.signature, 32);
  const auto r = std::vector<std::uint8_t>(rs.begin(), rs.begin() + 16);
  const auto s = std::vector<std::uint8_t>(rs.begin() + 16, rs.end());

  // (x, y + 1) is not on the curve: y^2 has at most two roots.
  const Bn y = FromLittleEndian(point.data() + 16);
  BN_mod_add(y.get(), y.get(), BN_value_one(), p.get(), context);
  const std::string offCurve =
      EncodeText(Concat({point.begin(), point.begin() + 16}, LittleEndian(y.get())));

  // r = -e / d (mod n) and s = 1 make u1 G + u2 Q = (e + r d) G the point at infinity.
  const auto d = DecodeText(f.privateKey, 16);
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(f.message.data()), f.message.size(), digest);
  const Bn e(BN_bin2bn(digest, sizeof digest, nullptr));
  BN_mod(e.get(), e.get(), n.get(), context);
  const Bn cancel = FromLittleEndian(d.data());
  BN_mod_inverse(cancel.get(), cancel.get(), n.get(), context);
  BN_mod_mul(cancel.get(), cancel.get(), e.get(), n.get(), context);
  BN_mod_sub(cancel.get(), n.get(), cancel.get(), n.get(), context);
  const std::string atInfinity =
      EncodeText(Concat(LittleEndian(cancel.get()), LittleEndian(BN_value_one())));
  BN_CTX_free(context);

  std::string changedMessage = f.message;
  changedMessage[7] ^= 1;
  std::string changedSignature = f.signature;
  changedSignature[10] = changedSignature[10] == 'A' ? 'B' : 'A';
  std::string changedKey = f.publicKey;
  changedKey[10] = changedKey[10] == 'A' ? 'B' : 'A';
  const std::string& key = f.publicKey;
  const std::string& sig = f.signature;
  const std::string& m = f.message;
  return {
      {"public key 43 characters", key.substr(0, 43), m, sig},
      {"public key 45 characters", key + "A", m, sig},
      {"signature 43 characters", key, m, sig.substr(0, 43)},
      {"signature 45 characters", key, m, sig + "A"},
      {"public key without padding, 33 bytes", key.substr(0, 43) + "A", m, sig},
      {"signature without padding, 33 bytes", key, m, sig.substr(0, 43) + "A"},
      {"signature with two pads, 31 bytes", key, m, sig.substr(0, 42) + "=="},
      {"public key off the curve", offCurve, m, sig},
      {"r = 0", key, m, EncodeText(Concat(LittleEndian(zero.get()), s))},
      {"r = n", key, m, EncodeText(Concat(LittleEndian(n.get()), s))},
      {"s = 0", key, m, EncodeText(Concat(r, LittleEndian(zero.get())))},
      {"s = n", key, m, EncodeText(Concat(r, LittleEndian(n.get())))},
      {"u1 G + u2 Q at infinity", key, m, atInfinity},
      {"message byte changed", key, changedMessage, sig},
      {"message one byte shorter", key, m.substr(0, m.size() - 1), sig},
      {"signature character changed", key, m, changedSignature},
      {"public key character changed", changedKey, m, sig},
      {"signature under another key", f.otherPublicKey, m, sig},
  };
}

}  // namespace velmora::test
