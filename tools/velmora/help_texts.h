#pragma once

// What "velmora --help" and "velmora COMMAND --help" print; the manual page
// (velmora.1) says the same at length.

#include <string_view>

namespace velmora::cli {

constexpr std::string_view kMainHelp =
    "usage: velmora COMMAND [ARGUMENTS]\n"
    "\n"
    "Makes keys and signs and checks files in velmora's signature format: ECDSA\n"
    "over a 128-bit curve with SHA-1, keys and signatures as short base64 texts.\n"
    "Use it for compatibility with keys and signatures that already exist in this\n"
    "format. Its strength is about 64-bit security, and SHA-1 collisions are\n"
    "practical: for new work use Ed25519 (minisign, or libsodium's crypto_sign).\n"
    "\n"
    "commands:\n"
    "  keygen NAME [--no-passphrase]   write a new key pair to NAME.key and NAME.pub\n"
    "  sign KEY FILE... [-o OUT]       sign each FILE; the signature goes to FILE.sig\n"
    "  sign KEY --lines [FILE] [--raw] sign each line; print signature, tab, line\n"
    "  verify KEY FILE...              check each FILE against FILE.sig: \"valid\" or \"invalid\"\n"
    "  verify KEY SIGNATURE FILE       check FILE against SIGNATURE (a file or the text)\n"
    "  verify KEY --lines [FILE]       check each line that sign --lines printed\n"
    "  id FILE|TEXT                    print the key id of a key or signature\n"
    "  curve [--pem]                   print the curve's domain parameters\n"
    "  passphrase KEY [--no-passphrase]  change the passphrase of KEY, or remove it\n"
    "  public KEY                      write the public key of the private key in KEY\n"
    "\n"
    "standard formats, for OpenSSL and other ECDSA tools:\n"
    "  export-public PUBFILE [--der]   the public key as PEM (or DER) SubjectPublicKeyInfo\n"
    "  export-signature SIGFILE        the signature as DER ECDSA-Sig-Value\n"
    "  digest FILE [--binary]          e = SHA-1(FILE) mod n, the digest such a tool checks\n"
    "  import-public FILE              a PEM or DER public key as a velmora public key\n"
    "  import-signature FILE           a DER signature as a velmora signature\n"
    "  import-private FILE NAME        a PEM EC private key as NAME.key and NAME.pub\n"
    "\n"
    "A protected key's passphrase is asked on the terminal; scripts give\n"
    "--passphrase-file FILE (its first line) or an open descriptor in\n"
    "VELMORA_PASSPHRASE_FD, never the passphrase itself.\n"
    "FILE \"-\" is standard input; \"--\" ends the options. \"velmora COMMAND --help\"\n"
    "describes one command; \"velmora --version\" prints the version.\n"
    "Exit status: 0 success or valid, 1 invalid, 2 usage error, unusable input or failed output.\n";

constexpr std::string_view kKeygenHelp =
    "usage: velmora keygen NAME [--passphrase-file FILE | --no-passphrase] [--force]\n"
    "\n"
    "Makes a new key pair and writes the private key to NAME.key (readable by you\n"
    "alone) and the public key to NAME.pub; \"keygen carol.key\" and \"keygen\n"
    "carol.pub\" write carol.key and carol.pub. The private key is protected by a\n"
    "passphrase, asked twice on the terminal (not shown), or read from the first\n"
    "line of FILE, or from the open descriptor VELMORA_PASSPHRASE_FD names\n"
    "(\"VELMORA_PASSPHRASE_FD=3 velmora keygen alice 3<secret\"). Without a terminal\n"
    "or either of those, keygen refuses. The file is PEM \"ENCRYPTED PRIVATE KEY\"\n"
    "(PKCS#8: PBKDF2-HMAC-SHA256 with 600,000 iterations, AES-256-CBC), which\n"
    "OpenSSL opens too. With --no-passphrase the private key file holds the plain\n"
    "key instead: a line naming it and the key id, then the key's text. NAME.pub\n"
    "holds \"velmora public key 3F2A9C01D4E5B6A7\" and the public key's text. Both\n"
    "files appear together or not at all. Existing files are never replaced unless\n"
    "--force is given, and then only as a pair, and only regular files.\n";

constexpr std::string_view kSignHelp =
    "usage: velmora sign KEY FILE... [-o OUT] [--force] [--passphrase-file FILE]\n"
    "       velmora sign KEY --lines [FILE] [--raw] [--passphrase-file FILE]\n"
    "\n"
    "Signs each FILE with the private key in KEY and writes its signature to\n"
    "FILE.sig, or, for one FILE, to OUT with -o (\"-o -\": standard output). FILE\n"
    "\"-\" signs standard input, and the signature then goes to standard output\n"
    "unless -o names a file. The signature file holds \"velmora signature KEYID\"\n"
    "and the 44-character text. An existing file is never replaced unless --force\n"
    "is given, and never KEY or a FILE; a device or a FIFO as OUT is written as it\n"
    "is. KEY must be accessible to its owner alone; a protected KEY's passphrase\n"
    "is asked on the terminal, or read from --passphrase-file or\n"
    "VELMORA_PASSPHRASE_FD. Messages are at most 4294967295 bytes; standard input\n"
    "is kept in a temporary file ($TMPDIR, else /tmp) meanwhile. A FILE that fails\n"
    "leaves the others signed; the exit status is the worst.\n"
    "\n"
    "--lines signs each line of FILE (standard input when FILE is \"-\" or absent)\n"
    "as one message and prints, for each, the signature, a tab and the line; with\n"
    "--raw the signature alone. A line ends at LF or CR LF; the last line counts\n"
    "without one too; an empty line is the empty message. A line longer than\n"
    "1048576 bytes or not UTF-8 is not signed: standard error names it (with\n"
    "--raw an empty line keeps its place), the others are signed, and the exit\n"
    "status is 2.\n"
    "\n"
    "  velmora sign alice.key --lines rows.csv >rows.signed\n";

constexpr std::string_view kVerifyHelp =
    "usage: velmora verify KEY FILE...\n"
    "       velmora verify KEY SIGNATURE FILE\n"
    "       velmora verify KEY --lines [FILE]\n"
    "\n"
    "Checks the signature of each FILE against the public key in KEY. The\n"
    "signature is read from FILE.sig, or from SIGNATURE: a signature file or the\n"
    "44-character text itself. Two operands after KEY are SIGNATURE and FILE\n"
    "unless -m is given. FILE \"-\" is standard input, which needs SIGNATURE.\n"
    "Prints \"valid\" (exit 0) or \"invalid\" (exit 1), and \"FILE: valid\",\n"
    "\"FILE: invalid\" or \"FILE: error\" for several; a signature made with\n"
    "another key is invalid, and standard error names both keys. The exit status\n"
    "is the worst.\n"
    "\n"
    "--lines checks each line of FILE (standard input when FILE is \"-\" or\n"
    "absent), as sign --lines prints them: a signature, a tab and the message.\n"
    "It prints \"valid\", \"invalid\" or \"error\" for each line, in order; standard\n"
    "error says what is wrong with each line in error.\n"
    "\n"
    "  -P, --public-key TEXT   the public key's text in place of KEY\n"
    "  -m, --messages          every operand after KEY is a FILE\n"
    "  -q, --quiet             print nothing: the exit status answers\n"
    "  --json                  one JSON object per FILE or line: file, line (or\n"
    "                          null), valid, status (0, 1 or 2), signer and\n"
    "                          checker (key ids, or null), error (or null)\n"
    "\n"
    "  velmora verify -q -P \"$(sed -n 2p alice.pub)\" -m *.txt\n";

constexpr std::string_view kIdHelp =
    "usage: velmora id FILE|TEXT [--passphrase-file FILE]\n"
    "\n"
    "Prints the key id of a key or signature file: for a public key the first 8\n"
    "bytes of SHA-1 of its text in hex, for a private key or a signature the id\n"
    "its first line names; for a protected private key, once its passphrase\n"
    "opens it. TEXT is a public key's 44-character text.\n"
    "\n"
    "  velmora id alice.pub\n";

constexpr std::string_view kCurveHelp =
    "usage: velmora curve [--pem]\n"
    "\n"
    "Prints the curve y^2 = x^3 + a*x + b over GF(p) with base point (gx, gy) of\n"
    "prime order n, one value per line in hexadecimal. With --pem, prints it as\n"
    "PEM EC PARAMETERS with the values in full (explicit), as OpenSSL reads them:\n"
    "\"openssl genpkey -paramfile curve.pem\" makes a key on the curve.\n";

// How a standard tool checks a velmora signature, for the help texts below.
#define VELMORA_OPENSSL_RECIPE                            \
  "  velmora export-public alice.pub >alice.pem\n"        \
  "  velmora export-signature order.txt.sig >order.der\n" \
  "  velmora digest --binary order.txt >order.e\n"        \
  "  openssl pkeyutl -verify -pubin -inkey alice.pem -in order.e -sigfile order.der\n"

constexpr std::string_view kExportPublicHelp =
    "usage: velmora export-public PUBFILE [--der] [-o OUT] [--force]\n"
    "\n"
    "Writes the public key in PUBFILE as PEM SubjectPublicKeyInfo (\"PUBLIC KEY\"),\n"
    "or DER with --der, to standard output or to OUT. The curve has no name, so\n"
    "its parameters are written in full (explicit: prime field, a, b, base point,\n"
    "n, cofactor 1). OpenSSL checks a velmora signature with it:\n"
    "\n" VELMORA_OPENSSL_RECIPE
    "\n"
    "The digest must be velmora's e (velmora digest), not the file itself: velmora\n"
    "reduces all 160 bits of SHA-1 mod n, where a standard tool keeps only 128.\n";

constexpr std::string_view kExportSignatureHelp =
    "usage: velmora export-signature SIGFILE [-o OUT] [--force]\n"
    "\n"
    "Writes the signature in SIGFILE (a signature file) as DER ECDSA-Sig-Value\n"
    "(SEQUENCE of r and s) to standard output or to OUT. OpenSSL checks it:\n"
    "\n" VELMORA_OPENSSL_RECIPE;

constexpr std::string_view kDigestHelp =
    "usage: velmora digest FILE [--binary]\n"
    "\n"
    "Prints e, the number velmora signs for FILE: its SHA-1 digest read as a\n"
    "big-endian integer and reduced mod n, as 32 hex digits, or with --binary as\n"
    "the 16 big-endian bytes a standard ECDSA verifier takes as the \"digest\".\n"
    "FILE \"-\" is standard input.\n";

constexpr std::string_view kImportPublicHelp =
    "usage: velmora import-public FILE [-o OUT] [--force]\n"
    "\n"
    "Reads a public key as SubjectPublicKeyInfo, PEM (\"PUBLIC KEY\") or DER, and\n"
    "writes it as a velmora public key file to standard output or to OUT. Its\n"
    "curve must be velmora's, given in full (explicit parameters); a named curve\n"
    "or any other value is refused, naming what differs. FILE \"-\" is standard\n"
    "input.\n";

constexpr std::string_view kImportSignatureHelp =
    "usage: velmora import-signature FILE [-o OUT] [--force]\n"
    "\n"
    "Reads a DER ECDSA-Sig-Value (as openssl pkeyutl -sign writes it) and writes it\n"
    "as a velmora signature file to standard output or to OUT. It carries no key\n"
    "id. FILE \"-\" is standard input.\n";

constexpr std::string_view kImportPrivateHelp =
    "usage: velmora import-private FILE NAME [--passphrase-file FILE | --no-passphrase]\n"
    "                              [--force]\n"
    "\n"
    "Reads an unencrypted EC private key in PEM, SEC 1 (\"EC PRIVATE KEY\") or\n"
    "PKCS#8 (\"PRIVATE KEY\"), on velmora's curve with its public key, and writes\n"
    "the key pair NAME.key (readable by you alone) and NAME.pub as keygen does:\n"
    "protected by a passphrase unless --no-passphrase.\n"
    "A key made with OpenSSL on the curve:\n"
    "\n"
    "  velmora curve --pem >curve.pem\n"
    "  openssl genpkey -paramfile curve.pem -out carol.pem\n"
    "  velmora import-private carol.pem carol\n"
    "\n"
    "A key OpenSSL protected (PKCS#8 with PBES2, AES-256-CBC and HMAC-SHA256)\n"
    "needs no import: velmora signs with it as it is. Existing files are never\n"
    "replaced unless --force is given.\n";

constexpr std::string_view kPassphraseHelp =
    "usage: velmora passphrase KEY [--no-passphrase] [--passphrase-file FILE]\n"
    "                              [--new-passphrase-file FILE]\n"
    "\n"
    "Protects the private key in KEY with a new passphrase, asked twice on the\n"
    "terminal or read from --new-passphrase-file or VELMORA_NEW_PASSPHRASE_FD;\n"
    "with --no-passphrase writes it plain. A protected KEY's current passphrase\n"
    "is asked first (or --passphrase-file, VELMORA_PASSPHRASE_FD). KEY is\n"
    "replaced in one step: a failure leaves it as it was.\n";

constexpr std::string_view kPublicHelp =
    "usage: velmora public KEY [-o OUT] [--force] [--passphrase-file FILE]\n"
    "\n"
    "Writes the public key file of the private key in KEY, to standard output or\n"
    "to OUT: to recover a lost NAME.pub. A protected KEY holds its public key\n"
    "beside the private one, under the passphrase; for a plain KEY it is\n"
    "computed.\n";

}  // namespace velmora::cli
