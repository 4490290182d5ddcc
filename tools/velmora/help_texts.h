/*
 * Holds the help texts as constants, one for the whole program and one for each command, each
 * ending in a newline.
 */
#pragma once

// What "velmora --help" and "velmora COMMAND --help" print; the manual page
// (velmora.1) says the same at length.

#include <string_view>

namespace velmora::cli {

// The descriptions start in one column. The exit statuses on the last line (0, 1 and 2) are the
// ones the per-command texts refer to as "the worst".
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
    "  sign KEY FILE... [-o OUT]       sign each FILE; the signature goes to FILE.sig\n"
    "  sign KEY --lines [FILE] [--raw] sign each line; print signature, tab, line\n"
    "  verify KEY FILE...              check each FILE against FILE.sig: \"valid\" or \"invalid\"\n"
    "  verify KEY SIGNATURE FILE       check FILE against SIGNATURE (a file or the text)\n"
    "  verify KEY --lines [FILE]       check each line that sign --lines printed\n"
    "  id FILE|TEXT                    print the key id of a key or signature\n"
    "  curve                           print the curve's domain parameters\n"
    "\n"
    "FILE \"-\" is standard input; \"--\" ends the options. \"velmora COMMAND --help\"\n"
    "describes one command; \"velmora --version\" prints the version.\n"
    "Exit status: 0 success or valid, 1 invalid, 2 usage error, unusable input or failed output.\n";

// The example id has 16 hexadecimal digits, the 8 bytes that kIdHelp describes.
constexpr std::string_view kKeygenHelp =
    "usage: velmora keygen NAME [--force]\n"
    "\n"
    "Makes a new key pair and writes the private key to NAME.key (readable by you\n"
    "alone) and the public key to NAME.pub; \"keygen carol.key\" and \"keygen\n"
    "carol.pub\" write carol.key and carol.pub. Each file holds a first line naming\n"
    "what it holds and the key id (\"velmora public key 3F2A9C01D4E5B6A7\"), then\n"
    "the key's text. Both files appear together or not at all. Existing files are\n"
    "never replaced unless --force is given, and then only as a pair, and only\n"
    "regular files.\n";

// Two usages: the per-file form and the --lines form, which the closing example uses. The
// 44-character signature text matches kVerifyHelp.
constexpr std::string_view kSignHelp =
    "usage: velmora sign KEY FILE... [-o OUT] [--force]\n"
    "       velmora sign KEY --lines [FILE] [--raw]\n"
    "\n"
    "Signs each FILE with the private key in KEY and writes its signature to\n"
    "FILE.sig, or, for one FILE, to OUT with -o (\"-o -\": standard output). FILE\n"
    "\"-\" signs standard input, and the signature then goes to standard output\n"
    "unless -o names a file. The signature file holds \"velmora signature KEYID\"\n"
    "and the 44-character text. An existing file is never replaced unless --force\n"
    "is given, and never KEY or a FILE; a device or a FIFO as OUT is written as it\n"
    "is. KEY must be accessible to its owner alone. Messages are at most\n"
    "4294967295 bytes; standard input is kept in a temporary file ($TMPDIR, else\n"
    "/tmp) meanwhile. A FILE that fails leaves the others signed; the exit status\n"
    "is the worst.\n"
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

// Three usages. The option list after the description covers all of them, and --json lists every
// field each object carries.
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

// A public key's id is derived from its text; for a private key or a signature it is read from the
// first line.
constexpr std::string_view kIdHelp =
    "usage: velmora id FILE|TEXT\n"
    "\n"
    "Prints the key id of a key or signature file: for a public key the first 8\n"
    "bytes of SHA-1 of its text in hex, for a private key or a signature the id\n"
    "its first line names. TEXT is a public key's 44-character text.\n"
    "\n"
    "  velmora id alice.pub\n";

// The values themselves are printed by the curve command, not held here.
constexpr std::string_view kCurveHelp =
    "usage: velmora curve\n"
    "\n"
    "Prints the curve y^2 = x^3 + a*x + b over GF(p) with base point (gx, gy) of\n"
    "prime order n, one value per line in hexadecimal.\n";

}  // namespace velmora::cli
