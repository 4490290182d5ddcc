// The standard-format readers of tools/velmora/formats on any input: the PEM
// reader, then the DER readers of signatures, public keys and private keys.
// Nothing may crash or read out of bounds; a signature is accepted exactly when
// OpenSSL reads it and writes the same bytes back, with the same values; a
// public key OpenSSL reads that way must be accepted, and one accepted must be
// one OpenSSL reads (perhaps in a form it writes otherwise), at the same point;
// a private key accepted must come back the same from its PKCS#8 form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tests/openssl_der_oracle.h"
#include "tools/velmora/formats/ec_private_key.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/formats/public_key_info.h"
#include "tools/velmora/formats/signature_value.h"

using namespace velmora::formats;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckSignature(std::span<const std::uint8_t> der) {
  Integer128 r, s;
  std::string problem;
  const bool ours = ReadSignatureValue(der, r, s, problem) == Decoded::ok;
  Require(ours == problem.empty());  // every refusal says why
  const auto theirs = velmora::test::OpenSslReadSignature(der);
  Require(ours == theirs.has_value());
  if (ours) Require(r == theirs->r && s == theirs->s);
}

void CheckPublicKey(std::span<const std::uint8_t> der) {
  PointBytes point;
  std::string problem;
  const bool ours = ReadPublicKeyInfo(der, point, problem) == Decoded::ok;
  Require(ours == problem.empty());
  if (velmora::test::OpenSslReadPublicKey(der, true).has_value()) Require(ours);
  if (ours) {
    const auto theirs = velmora::test::OpenSslReadPublicKey(der, false);
    Require(theirs.has_value() && theirs->x == point.x && theirs->y == point.y);
  }
}

void CheckPrivateKey(std::span<const std::uint8_t> der) {
  for (const bool pkcs8 : {false, true}) {
    PrivateKeyBytes key;
    std::string problem;
    const Decoded decoded =
        pkcs8 ? ReadPrivateKeyInfo(der, key, problem) : ReadEcPrivateKey(der, key, problem);
    Require((decoded == Decoded::ok) == problem.empty());
    if (decoded != Decoded::ok || !key.hasPublicKey) continue;
    std::uint8_t buffer[512];
    DerWriter writer{buffer};
    WritePrivateKeyInfo(writer, key);
    Require(!writer.overflow);
    PrivateKeyBytes again;
    Require(ReadPrivateKeyInfo(DerWritten(writer), again, problem) == Decoded::ok);
    Require(again.d == key.d && again.q.x == key.q.x && again.q.y == key.q.y);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Exact copies, so a read past the end is one past a heap block.
  const auto bytes = std::make_unique<std::uint8_t[]>(size);
  if (size != 0) std::memcpy(bytes.get(), data, size);
  const std::span<const std::uint8_t> input(bytes.get(), size);

  constexpr std::string_view kLabels[] = {"PUBLIC KEY", "EC PRIVATE KEY", "PRIVATE KEY"};
  std::uint8_t der[4096];
  std::size_t length = 0;
  std::string_view label;
  std::string problem;
  const std::string_view text(reinterpret_cast<const char*>(bytes.get()), size);
  const Decoded pem = PemDecode(text, kLabels, der, length, label, problem);
  Require((pem == Decoded::ok) == problem.empty());
  if (pem == Decoded::ok) {
    Require(length <= sizeof der && length > 0);
    const auto copy = std::make_unique<std::uint8_t[]>(length);
    std::memcpy(copy.get(), der, length);
    CheckPublicKey({copy.get(), length});
    CheckPrivateKey({copy.get(), length});
    return 0;
  }
  CheckSignature(input);
  CheckPublicKey(input);
  CheckPrivateKey(input);
  return 0;
}
