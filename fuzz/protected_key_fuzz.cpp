// The protected key file reader (tools/velmora/protection) on any input: PEM
// "ENCRYPTED PRIVATE KEY" or its DER, its PBES2 parameters, then the
// decryption with the passphrase "fuzz" and the key inside. PBKDF2 runs at most
// 16 iterations here, whatever the input asks, so an input decrypts in
// microseconds (the seeds are protected with 16). Nothing may crash or read out
// of bounds, every refusal says why, and a key opened must be the one OpenSSL
// opens from the same bytes with the same passphrase.

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "tests/openssl_der_oracle.h"
#include "tools/velmora/formats/curve_parameters.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/protection/key_protection.h"
#include "tools/velmora/protection/protected_key.h"

using namespace velmora;

namespace {

constexpr char kPassphrase[] = "fuzz";
constexpr std::uint32_t kMostIterationsRun = 16;

void Require(bool condition) {
  if (!condition) std::abort();
}

// OpenSSL's reading of the EncryptedPrivateKeyInfo `der` with the passphrase:
// the private scalar, when it opens to an EC key with one that fits.
bool OpenSslOpens(std::span<const std::uint8_t> der, formats::Integer128& d) {
  const unsigned char* cursor = der.data();
  X509_SIG* sealed = d2i_X509_SIG(nullptr, &cursor, static_cast<long>(der.size()));
  bool opened = false;
  if (sealed != nullptr) {
    PKCS8_PRIV_KEY_INFO* info = PKCS8_decrypt(sealed, kPassphrase, sizeof kPassphrase - 1);
    EVP_PKEY* key = info != nullptr ? EVP_PKCS82PKEY(info) : nullptr;
    BIGNUM* secret = nullptr;
    opened = key != nullptr && EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_PRIV_KEY, &secret) == 1 &&
             test::ToInteger128(secret, d);
    BN_clear_free(secret);
    EVP_PKEY_free(key);
    PKCS8_PRIV_KEY_INFO_free(info);
    X509_SIG_free(sealed);
  }
  ERR_clear_error();
  return opened;
}

void CheckProtectedKey(std::span<const std::uint8_t> der) {
  protection::ProtectedKey key;
  std::string problem;
  const protection::Opened read = protection::ReadProtectedKey(der, key, problem);
  Require((read == protection::Opened::ok) == problem.empty());
  if (read != protection::Opened::ok) return;
  const formats::Pbes2Parameters& parameters = key.parameters;
  Require(parameters.saltLength >= 1 && parameters.saltLength <= formats::kMostSaltLength);
  Require(parameters.iterations >= 1 && parameters.iterations <= formats::kMostIterations);
  Require(!key.encrypted.empty() && key.encrypted.size() % protection::kAesBlock == 0);

  const std::uint32_t iterations = std::min(parameters.iterations, kMostIterationsRun);
  std::uint8_t aesKey[protection::kAesKeyLength];
  Require(protection::DerivePassphraseKey({kPassphrase, sizeof kPassphrase - 1},
                                          {parameters.salt, parameters.saltLength}, iterations,
                                          aesKey));
  formats::PrivateKeyBytes privateKey;
  const protection::Opened opened = protection::DecryptWithKey(key, aesKey, privateKey, problem);
  Require((opened == protection::Opened::ok) == problem.empty());
  if (opened != protection::Opened::ok) return;
  Require(!privateKey.hasPublicKey || formats::IsOnCurveVar(privateKey.q));
  // OpenSSL runs the input's own iterations: asked only where they are those run here.
  if (parameters.iterations <= kMostIterationsRun) {
    formats::Integer128 d;
    Require(OpenSslOpens(der, d) && d == privateKey.d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto bytes = std::make_unique<std::uint8_t[]>(size);
  if (size != 0) std::memcpy(bytes.get(), data, size);
  const std::string_view text(reinterpret_cast<const char*>(bytes.get()), size);
  constexpr std::string_view kLabels[] = {"ENCRYPTED PRIVATE KEY"};
  std::uint8_t der[4096];
  std::size_t length = 0;
  std::string_view label;
  std::string problem;
  if (formats::PemDecode(text, kLabels, der, length, label, problem) == formats::Decoded::ok) {
    const auto copy = std::make_unique<std::uint8_t[]>(length);
    std::memcpy(copy.get(), der, length);
    CheckProtectedKey({copy.get(), length});
  } else {
    CheckProtectedKey({bytes.get(), size});
  }
  return 0;
}
