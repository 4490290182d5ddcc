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
    "  keygen NAME [--force]           write a new key pair to NAME.key and NAME.pub\n"
    "  sign KEY FILE [-o OUT]          sign FILE; the signature goes to FILE.sig\n"
    "  verify KEY FILE                 check FILE against FILE.sig: \"valid\" or \"invalid\"\n"
    "  verify KEY SIGNATURE FILE       check FILE against SIGNATURE (a file or the text)\n"
    "  curve                           print the curve's domain parameters\n"
    "\n"
    "FILE \"-\" is standard input. \"velmora COMMAND --help\" describes one command;\n"
    "\"velmora --version\" prints the version.\n"
    "Exit status: 0 success or valid, 1 invalid, 2 usage error, unusable input or failed output.\n";

constexpr std::string_view kKeygenHelp =
    "usage: velmora keygen NAME [--force]\n"
    "\n"
    "Makes a new key pair and writes the private key to NAME.key (readable by you\n"
    "alone) and the public key to NAME.pub; \"keygen carol.key\" writes carol.key\n"
    "and carol.pub. Each file holds a first line naming what it holds and the key\n"
    "id (\"velmora public key 3F2A9C01D4E5B6A7\"), then the key's text. Both files\n"
    "appear together or not at all. Existing files are never replaced unless\n"
    "--force is given.\n";

constexpr std::string_view kSignHelp =
    "usage: velmora sign KEY FILE [-o OUT] [--force]\n"
    "\n"
    "Signs FILE with the private key in KEY and writes the signature to FILE.sig,\n"
    "or to OUT with -o (\"-o -\": standard output). FILE \"-\" signs standard input,\n"
    "and the signature then goes to standard output unless -o names a file. The\n"
    "signature file holds \"velmora signature KEYID\" and the 44-character text. An\n"
    "existing file is never replaced unless --force is given. KEY must be\n"
    "accessible to its owner alone. Messages are at most 4294967295 bytes.\n";

constexpr std::string_view kVerifyHelp =
    "usage: velmora verify KEY FILE\n"
    "       velmora verify KEY SIGNATURE FILE\n"
    "\n"
    "Checks the signature of FILE against the public key in KEY. The signature is\n"
    "read from FILE.sig, or from SIGNATURE: a signature file or the 44-character\n"
    "text itself. FILE \"-\" is standard input, which needs SIGNATURE. Prints\n"
    "\"valid\" (exit 0) or \"invalid\" (exit 1); a signature made with another key\n"
    "is invalid, and standard error names both keys.\n";

constexpr std::string_view kCurveHelp =
    "usage: velmora curve\n"
    "\n"
    "Prints the curve y^2 = x^3 + a*x + b over GF(p) with base point (gx, gy) of\n"
    "prime order n, one value per line in hexadecimal.\n";

}  // namespace velmora::cli
