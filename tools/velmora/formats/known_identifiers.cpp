/*
 * Turns an OBJECT IDENTIFIER into text for problem messages. The text is its dotted form, preceded
 * by a name when the identifier appears in a fixed table of curves, key algorithms and
 * password-based encryption identifiers.
 */
#include "tools/velmora/formats/known_identifiers.h"

#include <string_view>

#include "tools/velmora/formats/der.h"

namespace velmora::formats {
namespace {

struct KnownIdentifier {
  std::string_view dotted, name;
};

// Entries are looked up by their exact dotted text. An identifier that is not listed is still
// shown, in dotted form only.
constexpr KnownIdentifier kKnownIdentifiers[] = {
    // Curves.
    {"1.2.840.10045.3.1.7", "prime256v1 (P-256)"},
    {"1.3.132.0.34", "secp384r1 (P-384)"},
    {"1.3.132.0.35", "secp521r1 (P-521)"},
    {"1.3.132.0.10", "secp256k1"},
    {"1.3.132.0.33", "secp224r1 (P-224)"},
    {"1.2.840.10045.3.1.1", "prime192v1 (P-192)"},
    {"1.3.132.0.28", "secp128r1"},
    {"1.3.132.0.29", "secp128r2"},
    // Key algorithms.
    {"1.2.840.113549.1.1.1", "rsaEncryption"},
    {"1.2.840.10040.4.1", "dsa"},
    {"1.3.101.110", "X25519"},
    {"1.3.101.112", "Ed25519"},
    {"1.3.101.113", "Ed448"},
    // Password-based encryption: schemes, key derivations, ciphers.
    {"1.2.840.113549.1.12.1.3", "pbeWithSHA1And3-KeyTripleDES-CBC"},
    {"1.2.840.113549.1.5.3", "pbeWithMD5AndDES-CBC"},
    {"1.2.840.113549.1.5.10", "pbeWithSHA1AndDES-CBC"},
    {"1.2.840.113549.1.5.13", "PBES2"},
    {"1.2.840.113549.1.5.12", "PBKDF2"},
    {"1.3.6.1.4.1.11591.4.11", "scrypt"},
    {"1.2.840.113549.2.7", "hmacWithSHA1"},
    {"1.2.840.113549.2.8", "hmacWithSHA224"},
    {"1.2.840.113549.2.9", "hmacWithSHA256"},
    {"1.2.840.113549.2.10", "hmacWithSHA384"},
    {"1.2.840.113549.2.11", "hmacWithSHA512"},
    {"2.16.840.1.101.3.4.1.2", "aes-128-cbc"},
    {"2.16.840.1.101.3.4.1.22", "aes-192-cbc"},
    {"2.16.840.1.101.3.4.1.42", "aes-256-cbc"},
    {"1.2.840.113549.3.7", "des-ede3-cbc"},
};

}  // namespace

std::string DescribedIdentifier(std::span<const std::uint8_t> identifier) {
  // Converting once to dotted form lets every table entry be compared as a string.
  const std::string dotted = DottedIdentifier(identifier);
  for (const KnownIdentifier& known : kKnownIdentifiers) {
    // For example, 1.3.132.0.34 becomes "secp384r1 (P-384) (1.3.132.0.34)". The search is linear
    // and stops at the first match.
    if (known.dotted == dotted) return std::string(known.name) + " (" + dotted + ")";
  }
  return dotted;
}

}  // namespace velmora::formats
