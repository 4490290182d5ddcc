// The programs end to end: what a user types (every command and option of
// velmora, help, key ids, files of the wrong kind, bare texts), and what a
// careless user, a full disk or an attacker hands them: full output devices,
// FIFOs, huge and special files, a closed standard input, keys others can use,
// whitespace around texts, links where keygen and sign write. Each case runs in
// a fresh folder set up by kSetUp; a shell runs the case's command (so it can
// redirect, link and limit) and then its check.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/child_process.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  // Run by /bin/sh in the case's folder; $V, $RC4, $LONG and $SHORT are the
  // programs, $DATA the NIST vector folder, $PY Python with the ecdsa module,
  // $LINES tests/signed_lines_oracle.py and $JSON tests/json_verdicts.py. `timeout` guards every
  // command that could block, so a regression fails instead of hanging.
  const char* command;
  int status;
  const char* out;             // the whole standard output; null: not checked
  const char* err;             // what the one line on standard error holds; "": nothing at all
  const char* check = "true";  // a shell command that must then succeed
  const char* outHas = "";     // what standard output must contain
  // The case needs the kernel's own bus-error reports: qemu-user places them a
  // page past the one that faulted, so zero pages mapped there never cover it.
  bool realFaults = false;
  int errLines = 1;  // how many lines standard error holds when `err` is not ""
  // The case runs the programs as plain native processes: with the file-call
  // shim preloaded ($SHIM, tests/file_call_shim.c), or a stack or data limit
  // that a sanitizer's runtime or an emulator does not fit in.
  bool plainProcess = false;
};

// The folder every case starts in: alice's key pair made by keygen, a message
// signed by alice (message.sig, and the same file as `signature`), copies of
// the pair, and bob's pair, fixed so that its key id is known here.
#define BOB_KEY_ID "705BB55DB8E6C00C"
constexpr const char* kSetUp =
    "$V keygen alice --no-passphrase && cp alice.key saved.key && cp alice.pub saved.pub && "
    "printf 'velmora private key " BOB_KEY_ID
    "\\n0zBmuFIlwkxFWEUbWVnEZQ==\\n' >bob.key && "
    "chmod 600 bob.key && "
    "printf 'velmora public key " BOB_KEY_ID
    "\\ncJjJJkCYtJxdCKa9gJJGecujkujnQvJGI1m+As7Pwt8=\\n' >bob.pub && "
    "printf 'Pay Bob 10 coins.\\n' >message && $V sign alice.key message && "
    "cp message.sig signature && printf 'correct horse\\n' >pw && chmod 600 pw";

// In `out`, `err` and `outHas`, {alice} stands for the key id of alice.pub.
#define ALICE "{alice}"

// Runs COMMAND (a program reading FILE) in the background; the moment FILE is
// mapped, stops it, cuts FILE to one page and lets it go on: reading the rest
// of a large sparse file takes long enough that the cut always comes mid-read.
// clang-format off
#define CUT_WHILE_MAPPED(FILE, COMMAND)                                           \
  "truncate -s 1G " FILE " && { " COMMAND " & p=$!; "                             \
  "until grep -qs '/" FILE "$' /proc/$p/maps || ! kill -0 $p 2>/dev/null; do "   \
  "sleep 0.01; done; "                                                            \
  "kill -STOP $p; truncate -s 4096 " FILE "; kill -CONT $p; wait $p; }"
// clang-format on

// A failed keygen leaves no file behind: neither the pair it was making nor a
// temporary one.
#define ONLY_THE_SET_UP_FILES                                                                    \
  "[ \"$(ls -A | tr '\\n' ' ')\" = 'alice.key alice.pub bob.key bob.pub message message.sig pw " \
  "saved.key saved.pub signature ' ]"
#define ONLY_THE_SET_UP_FILES_AND_CAROL                                                       \
  "[ \"$(ls -A | tr '\\n' ' ')\" = 'alice.key alice.pub bob.key bob.pub carol.key carol.pub " \
  "message message.sig pw saved.key saved.pub signature ' ]"

// alice's pair still the one set up.
#define ALICE_UNCHANGED "cmp alice.key saved.key && cmp alice.pub saved.pub"

// Runs a command with the shim preloaded and the given settings of it.
#define SHIMMED(settings) settings " LD_PRELOAD=$SHIM "

// The first 16 hex digits of SHA-1 of the text on line 2 of a key file, as
// sha1sum computes them: the key id, from an independent SHA-1.
#define KEY_ID_OF(file) "$(printf %s \"$(sed -n 2p " file ")\" | sha1sum | cut -c1-16 | tr a-f A-F)"

// A usage error: exit 2, nothing on standard output, one line naming it.
#define USAGE_ERROR(name, command, says) \
  { name, command, 2, "", says }

// A private key whose group or others have any permission is refused, with the
// fix; one its owner alone can use is taken.
#define MODE_REFUSED(mode)                                                                         \
  {                                                                                                \
    "PrivateKeyMode" mode "Refused", "chmod " mode " alice.key && $V sign alice.key message -o -", \
        2, "",                                                                                     \
        "velmora: alice.key is open to other users; a private key must be accessible to its "      \
        "owner alone: chmod 600 alice.key"                                                         \
  }
#define MODE_TAKEN(mode)                                                                         \
  {                                                                                              \
    "PrivateKeyMode" mode "Taken", "chmod " mode " alice.key && $V sign alice.key message -o -", \
        0, nullptr, "", "true", "velmora signature " ALICE "\n"                                  \
  }

const Case kCases[] = {
    // Help: the overview and each command.
    {"Help", "$V --help", 0, nullptr, "", "true", "usage: velmora COMMAND"},
    {"HelpSaysWhatItIsFor", "$V --help", 0, nullptr, "", "true",
     "Its strength is about 64-bit security"},
    {"KeygenHelp", "$V keygen --help", 0, nullptr, "", "true", "usage: velmora keygen"},
    {"SignHelp", "$V sign --help", 0, nullptr, "", "true", "usage: velmora sign"},
    {"VerifyHelp", "$V verify --help", 0, nullptr, "", "true", "usage: velmora verify"},
    {"CurveHelp", "$V curve --help", 0, nullptr, "", "true", "usage: velmora curve"},
    {"IdHelp", "$V id --help", 0, nullptr, "", "true", "usage: velmora id FILE|TEXT"},
    {"HelpNamesLinesMode", "$V --help", 0, nullptr, "", "true", "sign KEY --lines"},
    {"VerifyHelpNamesJson", "$V verify --help", 0, nullptr, "", "true", "--json"},
    {"Version", "$V --version", 0, "velmora 1.1.0\n", ""},
    {"Curve", "$V curve", 0,
     "p = 0xffffffffffffffff0000000000000017\n"
     "a = 0xffffffffffffffff0000000000000014\n"
     "b = 0x64dce90633842dfe1122203ddc8cd375\n"
     "n = 0xffffffffffffffff3c348eabddc0ec4d\n"
     "gx = 0x35bc487850a099c25c76188f87626b1b\n"
     "gy = 0x0ba27eed68667d545a0e12b65807ba4e\n",
     ""},

    // keygen: two files, each a first line naming what it holds and the key id
    // (SHA-1 of the public key text), then the text.
    {"KeygenWritesNamedFilesWithTheKeyId", "$V keygen carol --no-passphrase", 0, "", "",
     "[ $(wc -l <carol.key) = 2 ] && [ $(wc -l <carol.pub) = 2 ] && "
     "[ \"$(sed -n 1p carol.key)\" = \"velmora private key " KEY_ID_OF(
         "carol.pub") "\" ] && "
                      "[ \"$(sed -n 1p carol.pub)\" = \"velmora public key " KEY_ID_OF(
                          "carol.pub") "\" ] && "
                                       "sed -n 2p carol.key | grep -Eqx '[A-Za-z0-9+/]{22}==' && "
                                       "sed -n 2p carol.pub | grep -Eqx '[A-Za-z0-9+/]{43}=' && "
                                       "[ $(stat -c %a carol.key) = 600 ]"},
    {"KeygenNameWithDotKey", "$V keygen carol.key --no-passphrase", 0, "", "",
     "[ -s carol.key ] && [ -s carol.pub ] && [ ! -e carol.key.key ] && [ ! -e carol.key.pub ]"},
    {"KeygenRefusesToReplaceWithoutForce", "$V keygen alice", 2, "",
     "velmora: alice.key exists; use --force to replace it",
     "cmp alice.key saved.key && cmp alice.pub saved.pub"},
    {"KeygenPrivateKeyAloneStillBlocks", "rm alice.pub && $V keygen alice", 2, "",
     "velmora: alice.key exists; use --force to replace it",
     "[ ! -e alice.pub ] && cmp alice.key saved.key"},
    {"KeygenForceReplacesTheKeyAndItsMode",
     "chmod 644 alice.key && $V keygen alice --no-passphrase --force", 0, "", "",
     "! cmp -s alice.key saved.key && [ $(stat -c %a alice.key) = 600 ]"},

    // sign writes FILE.sig, never over an existing file without --force; -o
    // sends it elsewhere, "-o -" to standard output.
    {"SignWritesFileDotSig", "rm message.sig && $V sign alice.key message", 0, "", "",
     "[ \"$(sed -n 1p message.sig)\" = \"velmora signature " KEY_ID_OF(
         "alice.pub") "\" ] && "
                      "sed -n 2p message.sig | grep -Eqx '[A-Za-z0-9+/]{43}=' && [ $(wc -l "
                      "<message.sig) = 2 ] && "
                      "[ \"$($V verify alice.pub message)\" = valid ]"},
    {"SignRefusesToReplaceASignature", "$V sign alice.key message", 2, "",
     "velmora: message.sig exists; use --force to replace it", "cmp message.sig signature"},
    {"SignForceReplacesASignature", "$V sign alice.key message --force", 0, "", "",
     "! cmp -s message.sig signature && [ \"$($V verify alice.pub message)\" = valid ]"},
    {"SignOutputPath", "$V sign alice.key message -o elsewhere.sig", 0, "", "",
     "cmp -s message.sig signature && $V verify alice.pub elsewhere.sig message"},
    {"SignOutputToStandardOutput", "$V sign alice.key message -o -", 0, nullptr, "",
     "cmp message.sig signature", "velmora signature " ALICE "\n"},
    {"SignOutputWithoutName", "$V sign alice.key message -o", 2, "",
     "velmora: -o needs a file name, or \"-\" for standard output"},
    {"SignOutputRefusesToReplace", "$V sign alice.key message -o alice.pub", 2, "",
     "velmora: alice.pub exists; use --force to replace it", "cmp alice.pub saved.pub"},
    {"SignStandardInputToStandardOutput",
     "$V sign alice.key - <message >again && $V verify alice.pub again - <message", 0, "valid\n",
     "", "[ ! -e -.sig ]"},
    {"SignStandardInputToAFile",
     "$V sign alice.key - -o again <message && $V verify alice.pub again message", 0, "valid\n",
     ""},
    {"SignWithoutFileReadsNoStandardInput", "timeout 20 $V sign alice.key <message", 2, "",
     "velmora: sign takes KEY and FILE (\"-\" for standard input)"},

    // verify KEY FILE finds FILE.sig; verify KEY SIGNATURE FILE takes a file or
    // the text itself.
    {"VerifyFindsFileDotSig", "$V verify alice.pub message", 0, "valid\n", ""},
    {"VerifySignatureFile", "$V verify alice.pub signature message", 0, "valid\n", ""},
    {"VerifySignatureText", "$V verify alice.pub \"$(sed -n 2p signature)\" message", 0, "valid\n",
     ""},
    {"VerifyWithoutDotSig", "echo other >other && $V verify alice.pub other", 2, "",
     "velmora: cannot read other.sig: No such file or directory"},
    {"VerifyWithoutFileReadsNoStandardInput", "timeout 20 $V verify alice.pub <message", 2, "",
     "velmora: verify takes KEY and FILE, or KEY, SIGNATURE and FILE"},
    {"VerifyStandardInputNeedsTheSignature", "timeout 20 $V verify alice.pub - <message", 2, "",
     "velmora: standard input has no FILE.sig: give the SIGNATURE before \"-\""},

    // Wrong key, changed message, damaged signature: invalid, exit 1. A wrong
    // key is named, with the key that made the signature.
    {"SignedByAnotherKey", "$V verify bob.pub message", 1, "invalid\n",
     "velmora: message.sig was signed by key " ALICE ", checked against key " BOB_KEY_ID},
    {"SignatureTextUnderAnotherKeyIsInvalid",
     "$V verify bob.pub \"$(sed -n 2p signature)\" message", 1, "invalid\n", ""},
    {"BobSignsBobVerifies",
     "$V sign bob.key message -o bob.sig && $V verify bob.pub bob.sig message", 0, "valid\n", ""},
    {"SignatureOfAnotherMessageIsInvalid",
     "echo changed >changed && $V verify alice.pub signature changed", 1, "invalid\n", ""},
    {"TamperedSignatureIsInvalid",
     "awk 'NR == 2 { c = substr($0, 5, 1); $0 = substr($0, 1, 4) (c == \"A\" ? \"B\" : \"A\") "
     "substr($0, 6) } 1' signature >tampered && ! cmp -s tampered signature && "
     "$V verify alice.pub tampered message",
     1, "invalid\n", ""},
    {"EmptyMessage", ": >empty && $V sign alice.key empty && $V verify alice.pub empty", 0,
     "valid\n", ""},
    {"SignatureOfTheEmptyMessageOnAnother",
     ": >empty && $V sign alice.key empty && $V verify alice.pub empty.sig message", 1, "invalid\n",
     ""},

    // A file of one kind where another belongs is named for what it holds.
    {"PublicKeyWhereTheSignatureBelongs", "$V verify alice.pub alice.pub message", 2, "",
     "velmora: alice.pub holds a public key, not a signature"},
    {"PublicKeyAsFileDotSig", "cp alice.pub message.sig && $V verify alice.pub message", 2, "",
     "velmora: message.sig holds a public key, not a signature"},
    {"PrivateKeyWhereTheSignatureBelongs", "$V verify alice.pub alice.key message", 2, "",
     "velmora: alice.key holds a private key, not a signature"},
    {"SignatureWhereThePublicKeyBelongs", "$V verify signature message", 2, "",
     "velmora: signature holds a signature, not a public key"},
    {"PrivateKeyWhereThePublicKeyBelongs", "$V verify alice.key signature message", 2, "",
     "velmora: alice.key holds a private key, not a public key"},
    {"PublicKeyWhereThePrivateKeyBelongs", "$V sign alice.pub message -o -", 2, "",
     "velmora: alice.pub holds a public key, not a private key"},
    {"BarePublicKeyWhereThePrivateKeyBelongs",
     "sed -n 2p alice.pub >bare.pub && $V sign bare.pub message -o -", 2, "",
     "velmora: bare.pub holds a public key or a signature, not a private key"},
    {"PublicKeyFileNamingAnotherKey",
     "sed '1s/.*/velmora public key " BOB_KEY_ID "/' alice.pub >wrong.pub && "
     "$V verify wrong.pub message",
     2, "", "velmora: wrong.pub names key " BOB_KEY_ID " but holds key " ALICE},
    {"KeyIdThatIsNotHex",
     "sed '1s/$/ and more/' alice.pub >wrong.pub && $V verify wrong.pub message", 2, "",
     "velmora: wrong.pub does not hold a public key (its first line has no valid key id)"},
    {"UnknownFirstLine",
     "sed '1s/.*/velmora secret key/' alice.pub >wrong.pub && "
     "$V verify wrong.pub message",
     2, "", "velmora: wrong.pub does not hold a public key"},

    // The bare texts, the library's own format, are read everywhere; a bare
    // private key has no key id, nor then has its signature.
    {"BareKeysSignAndVerify",
     "sed -n 2p alice.key >bare.key && chmod 600 bare.key && sed -n 2p alice.pub >bare.pub && "
     "$V sign bare.key message -o bare.sig && [ \"$(sed -n 1p bare.sig)\" = 'velmora signature' ] "
     "&& $V verify bare.pub bare.sig message && $V verify alice.pub bare.sig message",
     0, "valid\nvalid\n", ""},
    {"BareSignatureFile", "sed -n 2p signature >bare.sig && $V verify alice.pub bare.sig message",
     0, "valid\n", ""},
    {"BareSignatureUnderAnotherKeyIsInvalid",
     "sed -n 2p signature >message.sig && $V verify bob.pub message", 1, "invalid\n", ""},
    {"BareTextsWithoutLineBreak",
     "printf %s \"$(sed -n 2p alice.key)\" >bare.key && chmod 600 bare.key && "
     "printf %s \"$(sed -n 2p alice.pub)\" >bare.pub && "
     "printf %s \"$(sed -n 2p signature)\" >bare.sig && $V sign bare.key message -o again && "
     "$V verify bare.pub bare.sig message",
     0, "valid\n", ""},
    {"FilesWithCrLf",
     "for f in alice.key alice.pub signature; do sed 's/$/\\r/' $f >crlf.$f; done && "
     "chmod 600 crlf.alice.key && $V sign crlf.alice.key message -o again && "
     "$V verify crlf.alice.pub crlf.signature message && $V verify crlf.alice.pub again message",
     0, "valid\nvalid\n", ""},
    {"WhitespaceAroundSignature",
     "printf '\\n  \\t%s \\r\\n\\n\\n' \"$(cat signature)\" >spaced && "
     "$V verify alice.pub spaced message",
     0, "valid\n", ""},
    {"WhitespaceAroundKeys",
     "printf '\\r\\n\\n  %s\\t\\n' \"$(cat alice.key)\" >spaced.key && chmod 600 spaced.key && "
     "printf ' %s \\n\\n' \"$(cat alice.pub)\" >spaced.pub && "
     "$V sign spaced.key message -o again && $V verify spaced.pub again message",
     0, "valid\n", ""},
    {"FileWithoutSignature", "echo hello >other && $V verify alice.pub other message", 2, "",
     "velmora: other does not hold a signature"},
    {"EmptySignatureFile", ": >other && $V verify alice.pub other message", 2, "",
     "velmora: other does not hold a signature"},
    {"SignatureArgumentNeitherTextNorFile", "$V verify alice.pub nothing-here message", 2, "",
     "velmora: nothing-here is not a signature text, and cannot be read as a file either: "
     "No such file or directory"},
    {"ZeroIsNoPrivateKey",
     "printf 'AAAAAAAAAAAAAAAAAAAAAA==\\n' >zero.key && chmod 600 zero.key && "
     "$V sign zero.key message -o -",
     2, "", "velmora: zero.key does not hold a valid private key"},

    // Several FILEs in one call: each with its own FILE.sig and verdict; one
    // that fails leaves the others done, and the worst status is the answer.
    {"SignSeveralFiles", "cp message one && cp message two && $V sign alice.key one two", 0, "", "",
     "$V verify -q alice.pub one.sig one && $V verify -q alice.pub two.sig two"},
    {"SignSeveralFilesGoesOnPastAFailure", "cp message one && $V sign alice.key missing one", 2, "",
     "velmora: cannot read missing: No such file or directory", "$V verify -q alice.pub one"},
    {"VerifySeveralFilesWorstStatus",
     "cp message other && $V sign bob.key other && $V verify alice.pub message other missing", 2,
     "message: valid\nother: invalid\nmissing: error\n",
     "velmora: other.sig was signed by key " BOB_KEY_ID ", checked against key " ALICE, "true", "",
     false, 2},
    {"VerifySeveralFilesAllValid",
     "cp message other && cp signature other.sig && $V verify alice.pub message other message", 0,
     "message: valid\nother: valid\nmessage: valid\n", ""},
    {"VerifyTwoFilesWithM",
     "cp message other && cp signature other.sig && $V verify -m alice.pub message other", 0,
     "message: valid\nother: valid\n", ""},
    {"VerifyTwoOperandsAfterTheKeyAreSignatureAndFile",
     "cp message other && cp signature other.sig && $V verify alice.pub message other", 2, "",
     "velmora: message does not hold a signature"},

    // --lines: a message per line, a signature per line, a verdict per line;
    // python-ecdsa checks each signature against the line it belongs to.
    {"SignLinesFollowTheLineRules",
     "printf 'one\\ntwo\\r\\n\\nlast\\r' >rows && $V sign alice.key --lines rows >signed && "
     "$PY $LINES alice.pub rows signed",
     0, "4 signed, 0 refused\n", "", "[ \"$(cut -f2 signed | tr '\\n' ,)\" = 'one,two,,last,' ]"},
    {"SignLinesRawFromStandardInput",
     "printf 'one\\ntwo\\n\\n' >rows && $V sign alice.key --lines - --raw <rows >signed && "
     "$PY $LINES --raw alice.pub rows signed",
     0, "3 signed, 0 refused\n", ""},
    {"SignLinesWithoutFileReadsStandardInput",
     "$V sign alice.key --lines <message >signed && $PY $LINES alice.pub message signed", 0,
     "1 signed, 0 refused\n", ""},
    {"SignLinesEmptyInput", ": >rows && $V sign alice.key --lines rows", 0, "", ""},
#define REFUSED_LINES                                                        \
  "{ printf 'good\\nbad \\377\\n'; head -c 1048577 /dev/zero | tr '\\0' x; " \
  "printf '\\nexactly at the limit:\\n'; head -c 1048576 /dev/zero | tr '\\0' y; } >rows"
    {"SignLinesRefusesOverlongAndInvalidUtf8",
     REFUSED_LINES " && $V sign alice.key --lines rows >signed; s=$?; "
                   "$PY $LINES alice.pub rows signed && exit $s",
     2, "3 signed, 2 refused\n", "velmora: rows line 2 is not UTF-8 text; not signed", "true", "",
     false, 2},
    // Python's strict UTF-8 decoder decides, in the oracle, which lines are refused:
    // overlong forms, surrogates, past U+10FFFF, cut short, stray continuation bytes.
    {"SignLinesUtf8EdgeCases",
     "printf 'euro \\342\\202\\254\\n\\360\\237\\230\\200\\n\\364\\217\\277\\277\\n"
     "\\357\\277\\277\\n\\302\\200\\n\\300\\257\\n\\340\\200\\257\\n\\360\\200\\200\\257\\n"
     "\\355\\240\\200\\n\\364\\220\\200\\200\\n\\342\\202\\n\\200\\n\\365\\200\\200\\200\\n"
     "\\301\\277\\na\\342\\202\\254b\\342\\202\\n' >rows && "
     "$V sign alice.key --lines rows >signed; s=$?; $PY $LINES alice.pub rows signed && exit $s",
     2, "5 signed, 10 refused\n", "velmora: rows line 6 is not UTF-8 text; not signed", "true", "",
     false, 10},
    {"SignLinesRawKeepsPlaces",
     REFUSED_LINES
     " && $V sign alice.key --lines --raw rows >signed 2>err; s=$?; "
     "grep -qx 'velmora: rows line 3 is longer than 1048576 bytes; not signed' err && "
     "$PY $LINES --raw alice.pub rows signed && exit $s",
     2, "3 signed, 2 refused\n", ""},
    {"VerifyLinesReadsSignBack",
     "printf 'one\\n\\nthree' >rows && $V sign alice.key --lines rows >signed && "
     "$V verify alice.pub --lines signed",
     0, "valid\nvalid\nvalid\n", ""},
    {"VerifyLinesVerdictPerLine",
     "printf 'one\\ntwo\\nthree\\n' >rows && $V sign alice.key --lines rows | "
     "sed '2s/two/tw0/; 3s/^/x/' | $V verify alice.pub --lines",
     2, "valid\ninvalid\nerror\n",
     "velmora: standard input line 3 does not start with a signature and a tab"},
    {"VerifyLinesCrLfAndEmptyLine",
     "printf 'one\\ntwo\\n' >rows && $V sign alice.key --lines rows | sed 's/$/\\r/' >signed && "
     "printf '\\n' >>signed && $V verify alice.pub --lines signed",
     2, "valid\nvalid\nerror\n",
     "velmora: signed line 3 does not start with a signature and a tab"},
    {"VerifyLinesInvalidUtf8",
     "printf '%s\\tbad \\377\\n' \"$(sed -n 2p signature)\" | $V verify alice.pub --lines -", 2,
     "error\n", "velmora: standard input line 1 is not UTF-8 text"},
    {"VerifyLinesUnderAnotherKey", "$V sign alice.key --lines message | $V verify bob.pub --lines",
     1, "invalid\n", ""},
    {"SignLinesFromMissingFile", "$V sign alice.key --lines missing", 2, "",
     "velmora: cannot read missing: No such file or directory"},
    {"SignLinesFromFifo", "mkfifo pipe && timeout 20 $V sign alice.key --lines pipe", 2, "",
     "velmora: pipe is not a regular file"},
    {"VerifyLinesFromClosedStandardInput", "$V verify alice.pub --lines <&-", 2, "",
     "velmora: cannot read standard input: Bad file descriptor"},
    {"SignLinesToFullDisk", "$V sign alice.key --lines message >/dev/full", 2, "",
     "velmora: cannot write to standard output: No space left on device"},
    {"VerifyLinesToFullDisk",
     "$V sign alice.key --lines message >signed && $V verify alice.pub --lines signed >/dev/full",
     2, "", "velmora: cannot write to standard output: No space left on device"},
    {"SignLinesWithAnInvalidKey",
     "printf 'AAAAAAAAAAAAAAAAAAAAAA==\\n' >zero.key && chmod 600 zero.key && "
     "$V sign zero.key --lines message",
     2, "", "velmora: zero.key does not hold a valid private key"},

    // For scripts: -q answers with the exit status alone, --json with an
    // object per verdict (parsed here by Python's json), and nothing on
    // standard error but what stops the whole run.
    {"VerifyQuiet", "$V verify -q alice.pub message", 0, "", ""},
    {"VerifyQuietInvalid", "$V verify --quiet bob.pub message", 1, "", ""},
    {"VerifyQuietUnreadable", "$V verify -q alice.pub message missing other", 2, "", ""},
    {"VerifyQuietStillNamesAnUnusableKey", "$V verify -q missing.pub message", 2, "",
     "velmora: cannot read missing.pub: No such file or directory"},
    {"VerifyJsonFiles",
     "cp message other && $V sign bob.key other && "
     "$V verify --json alice.pub message other missing >out; s=$?; $PY $JSON <out && exit $s",
     2,
     "\"message\" null true 0 \"" ALICE "\" \"" ALICE "\" null\n"
     "\"other\" null false 1 \"" BOB_KEY_ID "\" \"" ALICE
     "\" \"other.sig was signed by key " BOB_KEY_ID ", checked against key " ALICE "\"\n"
     "\"missing\" null false 2 null \"" ALICE "\" \"cannot read missing.sig: No such file or "
     "directory\"\n",
     ""},
    {"VerifyJsonLines",
     "printf 'one\\ntwo\\n' >rows && $V sign alice.key --lines --raw rows | paste - rows | "
     "sed '2s/two/tw0/' >signed && printf 'x\\n' >>signed && "
     "$V verify --json -P \"$(sed -n 2p alice.pub)\" --lines signed >out; s=$?; "
     "$PY $JSON <out && exit $s",
     2,
     "\"signed\" 1 true 0 null \"" ALICE "\" null\n"
     "\"signed\" 2 false 1 null \"" ALICE "\" null\n"
     "\"signed\" 3 false 2 null \"" ALICE "\" \"signed line 3 does not start with a signature "
     "and a tab\"\n",
     ""},
    {"VerifyJsonOddFileName",
     "f=$(printf 'a\"b\\tc\\377') && cp message \"$f\" && cp signature \"$f.sig\" && "
     "$V verify --json alice.pub \"$f\" | $PY $JSON",
     0, "\"a\\\"b\\tc\\ufffd\" null true 0 \"" ALICE "\" \"" ALICE "\" null\n", ""},
    USAGE_ERROR("VerifyQuietAndJson", "$V verify -q --json alice.pub message",
                "velmora: -q and --json do not go together"),

    // -P: the public key inline; the signature may be inline as well.
    {"VerifyInlinePublicKey", "$V verify -P \"$(sed -n 2p alice.pub)\" message", 0, "valid\n", ""},
    {"VerifyInlineKeyAndSignature",
     "$V verify --public-key \"$(sed -n 2p alice.pub)\" \"$(sed -n 2p signature)\" - <message", 0,
     "valid\n", ""},
    {"VerifyInlineKeyOfAnotherSigner", "$V verify -P \"$(sed -n 2p bob.pub)\" message", 1,
     "invalid\n",
     "velmora: message.sig was signed by key " ALICE ", checked against key " BOB_KEY_ID},
    {"VerifyInlineKeyThatIsNoKey", "$V verify -P \"$(sed -n 2p alice.key)\" message", 2, "",
     "is not a public key text (44 base64 characters)"},
    USAGE_ERROR("VerifyInlineKeyMissing", "$V verify message -P",
                "velmora: -P needs a public key text"),

    // id: the key id of a key or signature file, or of a public key's text.
    {"IdOfEachKind",
     "$V id alice.pub && $V id alice.key && $V id signature && $V id \"$(sed -n 2p alice.pub)\" && "
     "$V id bob.pub",
     0, ALICE "\n" ALICE "\n" ALICE "\n" ALICE "\n" BOB_KEY_ID "\n", "",
     "[ \"$($V id alice.pub)\" = " KEY_ID_OF("alice.pub") " ]"},
    {"IdOfABarePrivateKey", "sed -n 2p alice.key >bare.key && chmod 600 bare.key && $V id bare.key",
     2, "", "velmora: bare.key holds a private key without a key id"},
    {"IdOfAPrivateKeyText", "$V id \"$(sed -n 2p alice.key)\"", 2, "",
     "velmora: a private key's text names no key id; give its file"},
    {"IdOfAFileWithoutKey", "$V id message", 2, "",
     "velmora: message does not hold a key or a signature"},
    {"IdOfAMissingFile", "$V id missing", 2, "",
     "velmora: cannot read missing: No such file or directory"},
    {"IdOfAnOpenPrivateKey", "chmod 644 alice.key && $V id alice.key", 2, "",
     "velmora: alice.key is open to other users"},

    // "--" ends the options.
    {"DoubleDashEndsOptions",
     "cp message ./-x && $V sign alice.key -- -x && $V verify alice.pub -- -x", 0, "valid\n", "",
     "[ -s ./-x.sig ]"},
    {"HelpAfterDoubleDashIsAFile", "$V verify alice.pub -- --help", 2, "",
     "velmora: cannot read --help.sig: No such file or directory"},

    // The standard formats: what goes wrong is named, and nothing is written.
    {"ExportPublicHelp", "$V export-public --help", 0, nullptr, "", "true",
     "openssl pkeyutl -verify -pubin -inkey alice.pem -in order.e -sigfile order.der"},
    {"ExportSignatureHelp", "$V export-signature --help", 0, nullptr, "", "true",
     "usage: velmora export-signature"},
    {"DigestHelp", "$V digest --help", 0, nullptr, "", "true", "usage: velmora digest"},
    {"ImportPublicHelp", "$V import-public --help", 0, nullptr, "", "true",
     "usage: velmora import-public"},
    {"ImportSignatureHelp", "$V import-signature --help", 0, nullptr, "", "true",
     "usage: velmora import-signature"},
    {"ImportPrivateHelp", "$V import-private --help", 0, nullptr, "", "true",
     "velmora curve --pem >curve.pem"},
    {"DigestOfStandardInput", "printf abc | $V digest -", 0, "4706816b3bf4a76d5091262b0ddf5a5f\n",
     ""},
    {"DigestOfTheEmptyFile", ": >empty && $V digest empty", 0, "5e6b4b0dd93d141e06915d6880e25073\n",
     ""},
    {"DigestBinary", "printf abc | $V digest --binary - | od -An -tx1 | tr -d ' \\n'", 0,
     "4706816b3bf4a76d5091262b0ddf5a5f", ""},
    {"DigestOfMissingFile", "$V digest missing", 2, "",
     "velmora: cannot read missing: No such file or directory"},
    {"ExportAndImportPublicKey", "$V export-public alice.pub | $V import-public -", 0, nullptr, "",
     "$V export-public alice.pub -o alice.pem && $V import-public alice.pem -o back.pub && "
     "cmp back.pub alice.pub && $V export-public alice.pub --der -o alice.der && "
     "$V import-public alice.der | cmp - alice.pub && head -n 1 alice.pem | "
     "grep -qx -- '-----BEGIN PUBLIC KEY-----'",
     "velmora public key " ALICE "\n"},
    {"ExportAndImportSignature",
     "$V export-signature signature -o signature.der && "
     "$V import-signature signature.der -o imported.sig && $V verify alice.pub imported.sig "
     "message",
     0, "valid\n", "", "[ \"$(sed -n 1p imported.sig)\" = 'velmora signature' ]"},
    {"ExportPublicOfAPrivateKey", "$V export-public alice.key", 2, "",
     "velmora: alice.key holds a private key, not a public key"},
    {"ExportSignatureOfAPublicKey", "$V export-signature alice.pub", 2, "",
     "velmora: alice.pub holds a public key, not a signature"},
    {"ExportPublicOfAPointOffTheCurve",
     "printf 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=\\n' >zero.pub && $V export-public "
     "zero.pub",
     2, "", "velmora: zero.pub holds a public key that is not a point on velmora's curve"},
    {"ExportPublicRefusesToReplace", "$V export-public alice.pub -o alice.key", 2, "",
     "velmora: alice.key exists; use --force to replace it", "cmp alice.key saved.key"},
    {"ExportPublicToFullDisk", "$V export-public alice.pub >/dev/full", 2, "",
     "velmora: cannot write to standard output: No space left on device"},
    {"ImportPublicOnANamedCurve",
     "openssl ecparam -name prime256v1 -genkey -noout | openssl ec -pubout -out p256.pem "
     "2>/dev/null && $V import-public p256.pem",
     2, "",
     "velmora: p256.pem is not a public key (SubjectPublicKeyInfo, PEM or DER) on velmora's "
     "curve: it names the curve prime256v1 (P-256) (1.2.840.10045.3.1.7) rather than giving "
     "velmora's"},
    {"ImportPublicOfAnotherBlock", "$V curve --pem >curve.pem && $V import-public curve.pem", 2, "",
     "velmora: curve.pem is not a public key (SubjectPublicKeyInfo, PEM or DER) on velmora's "
     "curve: it holds EC PARAMETERS, not PUBLIC KEY"},
    {"ImportPublicCutShort",
     "$V export-public alice.pub --der | head -c 100 >cut.der && $V import-public cut.der", 2, "",
     "velmora: cut.der is not a public key (SubjectPublicKeyInfo, PEM or DER): an element longer "
     "than the data that holds it (at byte 0)"},
    {"ImportPublicRefusesToReplace",
     "$V export-public alice.pub -o alice.pem && "
     "$V import-public alice.pem -o alice.pub",
     2, "", "velmora: alice.pub exists; use --force to replace it", "cmp alice.pub saved.pub"},
    {"ImportSignatureOfText", "echo hello >hello && $V import-signature hello", 2, "",
     "velmora: hello is not a DER signature (ECDSA-Sig-Value): element 0x68 where 0x30 was due "
     "(at byte 0)"},
    {"ImportSignatureWithRZero",
     "printf '\\060\\006\\002\\001\\000\\002\\001\\001' >zero.der && "
     "$V import-signature zero.der",
     2, "",
     "velmora: zero.der is not a DER signature (ECDSA-Sig-Value) on velmora's curve: its r is "
     "not in 1..n-1"},
    {"ImportPrivateRefusesToReplace",
     "$V curve --pem >curve.pem && openssl genpkey -paramfile curve.pem -out carol.pem && "
     "$V import-private carol.pem alice",
     2, "", "velmora: alice.key exists; use --force to replace it",
     "cmp alice.key saved.key && cmp alice.pub saved.pub && $V import-private carol.pem alice "
     "--force --no-passphrase && ! cmp -s alice.key saved.key && [ $(stat -c %a alice.key) = 600 "
     "]"},
    {"ImportPrivateOfAPublicKey",
     "$V export-public alice.pub -o alice.pem && $V import-private alice.pem carol", 2, "",
     "velmora: alice.pem is not a PEM EC private key on velmora's curve: it holds PUBLIC KEY, not "
     "EC PRIVATE KEY or PRIVATE KEY or ENCRYPTED PRIVATE KEY",
     "[ ! -e carol.key ] && [ ! -e carol.pub ]"},
    {"ImportPrivateOnANamedCurve",
     "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out p256.pem && "
     "$V import-private p256.pem carol",
     2, "",
     "velmora: p256.pem is not a PEM EC private key on velmora's curve: it names the curve "
     "prime256v1 (P-256) (1.2.840.10045.3.1.7) rather than giving velmora's",
     "[ ! -e carol.key ] && [ ! -e carol.pub ]"},
    // SEC 1's fixed layout: 24 bytes up to and with d, then the curve and the
    // public key. One key's d with another's public key is caught.
    {"ImportPrivateWithAnotherKeysPublicKey",
     "$V curve --pem >curve.pem && for k in 1 2; do openssl genpkey -paramfile curve.pem | "
     "openssl ec -outform DER -out k$k.der 2>/dev/null; done && "
     "{ head -c 24 k1.der; tail -c +25 k2.der; } >mixed.der && "
     "{ echo '-----BEGIN EC PRIVATE KEY-----'; base64 mixed.der; "
     "echo '-----END EC PRIVATE KEY-----'; } >mixed.pem && $V import-private mixed.pem carol",
     2, "", "velmora: mixed.pem holds a public key that does not belong to its private key",
     "[ ! -e carol.key ] && [ ! -e carol.pub ]"},

    // Protected keys: a passphrase from the terminal, a file or a descriptor,
    // never the command line; what goes wrong is said, and nothing is written.
    {"PassphraseHelp", "$V passphrase --help", 0, nullptr, "", "true", "usage: velmora passphrase"},
    {"PublicHelp", "$V public --help", 0, nullptr, "", "true", "usage: velmora public"},
    {"KeygenProtectsTheKey", "$V keygen carol --passphrase-file pw", 0, "", "",
     "[ \"$(head -n 1 carol.key)\" = '-----BEGIN ENCRYPTED PRIVATE KEY-----' ] && "
     "[ $(stat -c %a carol.key) = 600 ] && [ \"$(sed -n 1p carol.pub)\" = \"velmora public key "
     "$(printf %s \"$(sed -n 2p carol.pub)\" | sha1sum | cut -c1-16 | tr a-f A-F)\" ] && "
     "openssl pkey -in carol.key -passin file:pw -noout && "
     "$V sign carol.key message -o carol.sig --passphrase-file pw && "
     "$V verify carol.pub carol.sig message >/dev/null"},
    {"KeygenPassphraseFromADescriptor",
     "VELMORA_PASSPHRASE_FD=3 $V keygen carol 3<pw && "
     "VELMORA_PASSPHRASE_FD=4 $V sign carol.key message -o carol.sig 4<pw && "
     "$V verify carol.pub carol.sig message",
     0, "valid\n", ""},
    {"KeygenWithoutTerminalOrPassphraseRefuses", "setsid -w $V keygen carol </dev/null", 2, "",
     "velmora: keygen protects the key with a passphrase, and there is no terminal to ask it on: "
     "give --passphrase-file FILE or VELMORA_PASSPHRASE_FD, or --no-passphrase for a key without "
     "one",
     ONLY_THE_SET_UP_FILES},
    {"KeygenRefusesAnEmptyPassphrase", ": >empty && $V keygen carol --passphrase-file empty", 2, "",
     "velmora: an empty passphrase protects nothing; --no-passphrase writes a key without one",
     "[ ! -e carol.key ] && [ ! -e carol.pub ]"},
    {"KeygenPassphraseFileMissing", "$V keygen carol --passphrase-file missing", 2, "",
     "velmora: cannot read missing: No such file or directory",
     "[ ! -e carol.key ] && [ ! -e carol.pub ]"},
    {"KeygenDescriptorNotOpen", "VELMORA_PASSPHRASE_FD=7 $V keygen carol", 2, "",
     "velmora: VELMORA_PASSPHRASE_FD names descriptor 7, which is not open",
     "[ ! -e carol.key ] && [ ! -e carol.pub ]"},
    {"KeygenDescriptorNotANumber", "VELMORA_PASSPHRASE_FD=three $V keygen carol", 2, "",
     "velmora: VELMORA_PASSPHRASE_FD is \"three\", not a file descriptor's number"},
    USAGE_ERROR("KeygenNoPassphraseAndAPassphraseFile",
                "$V keygen carol --no-passphrase --passphrase-file pw",
                "velmora: --no-passphrase and --passphrase-file contradict each other"),
    {"PassphraseFileFirstLineOnly",
     "printf 'correct horse\\r\\nsecond line\\n' >crlf && $V keygen carol --passphrase-file crlf "
     "&& $V public carol.key --passphrase-file pw | cmp - carol.pub",
     0, "", ""},
    {"SignWithAWrongPassphrase",
     "$V keygen carol --passphrase-file pw && echo wrong >bad && "
     "$V sign carol.key message -o carol.sig --passphrase-file bad",
     2, "", "velmora: wrong passphrase for carol.key (or its encrypted part is damaged)",
     "[ ! -e carol.sig ]"},
    {"SignProtectedWithoutTerminalOrPassphrase",
     "$V keygen carol --passphrase-file pw && setsid -w $V sign carol.key message -o x </dev/null",
     2, "",
     "velmora: carol.key is protected by a passphrase, and there is no terminal to ask it on: give "
     "--passphrase-file FILE or VELMORA_PASSPHRASE_FD",
     "[ ! -e x ]"},
    {"SignProtectedKeyCutShort",
     "$V keygen carol --passphrase-file pw && head -c 300 carol.key >cut.key && chmod 600 cut.key "
     "&& $V sign cut.key message -o x --passphrase-file pw",
     2, "",
     "velmora: cut.key is not a private key: its ENCRYPTED PRIVATE KEY block has no -----END "
     "ENCRYPTED PRIVATE KEY----- line",
     "[ ! -e x ]"},
// Flips one bit of byte AT (negative: from the end) of the DER inside key file
// FROM, into TO.
#define FLIPPED(FROM, AT, TO)                                                                      \
  "{ echo '-----BEGIN ENCRYPTED PRIVATE KEY-----'; sed '1d;$d' " FROM                              \
  " | base64 -d | "                                                                                \
  "python3 -c 'import sys; d = bytearray(sys.stdin.buffer.read()); d[" AT                          \
  "] ^= 1; "                                                                                       \
  "sys.stdout.buffer.write(d)' | base64 -w 64; echo '-----END ENCRYPTED PRIVATE KEY-----'; } >" TO \
  " && chmod 600 " TO
    {"SignWithTheSaltChanged",
     "$V keygen carol --passphrase-file pw && " FLIPPED(
         "carol.key", "40",
         "salted.key") " && $V sign salted.key message -o x --passphrase-file pw",
     2, "", "velmora: wrong passphrase for salted.key (or its encrypted part is damaged)",
     "[ ! -e x ]"},
    {"SignWithTheCiphertextChanged",
     "$V keygen carol --passphrase-file pw && " FLIPPED(
         "carol.key", "-40",
         "changed.key") " && $V sign changed.key message -o x --passphrase-file pw",
     2, "", "velmora: wrong passphrase for changed.key (or its encrypted part is damaged)",
     "[ ! -e x ]"},
    {"SignWithAProtectedKeyOnAnotherCurve",
     "openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 | openssl pkcs8 "
     "-topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 -passout file:pw -out p256.key && "
     "chmod 600 p256.key && $V sign p256.key message -o x --passphrase-file pw",
     2, "",
     "velmora: p256.key is not a private key on velmora's curve: it names the curve prime256v1 "
     "(P-256) (1.2.840.10045.3.1.7) rather than giving velmora's",
     "[ ! -e x ]"},
    {"SignWithAKeyProtectedByHmacSha1",
     "$V curve --pem >curve.pem && openssl genpkey -paramfile curve.pem | openssl pkcs8 -topk8 "
     "-v2 aes-256-cbc -v2prf hmacWithSHA1 -passout file:pw -out sha1.key && chmod 600 sha1.key "
     "&& $V sign sha1.key message -o x --passphrase-file pw",
     2, "",
     "velmora: sha1.key: its key is derived with HMAC-SHA1; velmora reads HMAC-SHA256 (openssl "
     "pkcs8 -topk8 -v2 aes-256-cbc -v2prf hmacWithSHA256 writes it so)",
     "[ ! -e x ]"},
    {"ProtectedKeyOpenToOthersRefused",
     "$V keygen carol --passphrase-file pw && chmod 640 carol.key && "
     "$V sign carol.key message -o x --passphrase-file pw",
     2, "",
     "velmora: carol.key is open to other users; a private key must be accessible to its owner "
     "alone: chmod 600 carol.key"},
    {"PassphraseChangedThenRemoved",
     "$V keygen carol --passphrase-file pw && printf 'battery staple\\n' >pw2 && "
     "$V passphrase carol.key --passphrase-file pw --new-passphrase-file pw2 && "
     "! $V public carol.key --passphrase-file pw 2>/dev/null && "
     "[ $(stat -c %a carol.key) = 600 ] && "
     "$V passphrase carol.key --passphrase-file pw2 --no-passphrase && "
     "$V sign carol.key message -o carol.sig && $V verify carol.pub carol.sig message",
     0, "valid\n", "",
     "[ \"$(sed -n 1p carol.key)\" = \"$(sed -n 1p carol.pub | sed 's/public/private/')\" ] && "
     "[ $(stat -c %a carol.key) = 600 ]"},
    {"PassphraseAddedToAPlainKey",
     "$V passphrase alice.key --new-passphrase-file pw && "
     "$V public alice.key --passphrase-file pw",
     0, nullptr, "",
     "[ \"$(head -n 1 alice.key)\" = '-----BEGIN ENCRYPTED PRIVATE KEY-----' ] && "
     "$V public alice.key --passphrase-file pw | cmp - alice.pub",
     "velmora public key " ALICE "\n"},
    {"PassphraseWithTheWrongOneLeavesTheFile",
     "$V keygen carol --passphrase-file pw && cp carol.key before.key && echo wrong >bad && "
     "$V passphrase carol.key --passphrase-file bad --new-passphrase-file pw",
     2, "", "velmora: wrong passphrase for carol.key (or its encrypted part is damaged)",
     "cmp carol.key before.key"},
    {"PassphraseWithoutTerminalLeavesTheFile",
     "cp alice.key before.key && setsid -w $V passphrase alice.key </dev/null", 2, "",
     "velmora: passphrase protects the key with a passphrase, and there is no terminal to ask it "
     "on: give --new-passphrase-file FILE or VELMORA_NEW_PASSPHRASE_FD, or --no-passphrase for a "
     "key without one",
     "cmp alice.key before.key"},
    {"PemPrivateKeyWhereThePublicKeyBelongs",
     "$V curve --pem >curve.pem && openssl genpkey -paramfile curve.pem -out carol.pem && "
     "$V verify carol.pem signature message",
     2, "", "velmora: carol.pem holds a private key, not a public key"},
    {"PemPublicKeyWhereVelmorasBelongs",
     "$V export-public alice.pub -o alice.pem && $V verify alice.pem signature message", 2, "",
     "velmora: alice.pem holds a PEM public key; \"velmora import-public alice.pem\" turns it "
     "into a velmora public key"},
    {"ImportPrivateWithoutItsPublicKey",
     "$V curve --pem >curve.pem && openssl genpkey -paramfile curve.pem -out carol.pem && "
     "openssl ec -in carol.pem -no_public -out bare.pem 2>/dev/null && "
     "$V import-private bare.pem carol --no-passphrase",
     0, "", "", "openssl pkey -in carol.pem -pubout | $V import-public - | cmp - carol.pub"},
    {"IdOfAProtectedKey",
     "$V keygen carol --passphrase-file pw && $V id carol.key --passphrase-file pw >key.id && "
     "$V id carol.pub | cmp - key.id",
     0, "", ""},
    {"PublicOfAPlainKey", "rm alice.pub && $V public alice.key -o alice.pub", 0, "", "",
     "cmp alice.pub saved.pub"},
    {"PublicOfABarePlainKey",
     "sed -n 2p alice.key >bare.key && chmod 600 bare.key && $V public bare.key", 0, nullptr, "",
     "$V public bare.key | cmp - alice.pub", "velmora public key " ALICE "\n"},
    {"PublicOfAProtectedKey",
     "$V keygen carol --passphrase-file pw && mv carol.pub lost.pub && "
     "VELMORA_PASSPHRASE_FD=3 $V public carol.key -o carol.pub 3<pw",
     0, "", "", "cmp carol.pub lost.pub"},
    {"PublicRefusesToReplace", "$V public alice.key -o alice.pub", 2, "",
     "velmora: alice.pub exists; use --force to replace it"},
#undef FLIPPED

    // Usage errors.
    USAGE_ERROR("NoCommand", "$V", "velmora: missing command"),
    USAGE_ERROR("UnknownCommand", "$V frobnicate", "velmora: unknown command frobnicate"),
    USAGE_ERROR("KeygenWithoutName", "$V keygen", "velmora: keygen takes one NAME"),
    USAGE_ERROR("KeygenWithTwoNames", "$V keygen a b", "velmora: keygen takes one NAME"),
    USAGE_ERROR("KeygenUnknownOption", "$V keygen carol --quiet",
                "velmora: unknown option --quiet"),
    USAGE_ERROR("SignWithoutArguments", "$V sign", "velmora: sign takes KEY and FILE"),
    USAGE_ERROR("SignSeveralFilesToOneOutput", "$V sign alice.key message message -o x",
                "velmora: -o takes one FILE"),
    USAGE_ERROR("SignStandardInputAmongFiles", "$V sign alice.key message - --force",
                "velmora: standard input is signed alone"),
    USAGE_ERROR("VerifyStandardInputAmongFiles", "$V verify -m alice.pub message -",
                "velmora: standard input has no FILE.sig"),
    USAGE_ERROR("SignLinesToAFile", "$V sign alice.key --lines message -o out",
                "velmora: sign --lines writes to standard output"),
    USAGE_ERROR("SignLinesFromTwoFiles", "$V sign alice.key --lines message message",
                "velmora: sign --lines takes KEY and at most one FILE"),
    USAGE_ERROR("RawWithoutLines", "$V sign alice.key message --raw",
                "velmora: --raw goes with --lines"),
    USAGE_ERROR("VerifyLinesFromTwoFiles", "$V verify alice.pub --lines message message",
                "velmora: verify --lines takes KEY and at most one FILE"),
    USAGE_ERROR("VerifyLinesWithM", "$V verify -m alice.pub --lines message",
                "velmora: -m and --lines do not go together"),
    USAGE_ERROR("IdWithoutOperand", "$V id", "velmora: id takes one FILE or TEXT"),
    USAGE_ERROR("VerifyTakesNoForce", "$V verify alice.pub message --force",
                "velmora: unknown option --force"),
    USAGE_ERROR("CurveWithArgument", "$V curve extra", "velmora: curve takes no arguments"),

    // Every failed write is reported, by every program.
    {"SignToFullDisk", "$V sign alice.key message -o - >/dev/full", 2, "",
     "velmora: cannot write to standard output: No space left on device"},
    {"VerifyToFullDisk", "$V verify alice.pub signature message >/dev/full", 2, "",
     "velmora: cannot write to standard output: No space left on device"},
    {"CurveToFullDisk", "$V curve >/dev/full", 2, "",
     "velmora: cannot write to standard output: No space left on device"},
    {"Rc4vectorsToFullDisk", "$RC4 >/dev/full", 1, "",
     "rc4vectors: cannot write to standard output: No space left on device"},
    {"Sha1checkLongToFullDisk", "cp \"$DATA/SHA1LongMsg.txt\" . && $LONG >/dev/full", 2, "",
     "sha1check_long: cannot write to standard output: No space left on device"},
    {"Sha1checkShortToFullDisk", "cp \"$DATA/SHA1ShortMsg.txt\" . && $SHORT >/dev/full", 2, "",
     "sha1check_short: cannot write to standard output: No space left on device"},

    // keygen and sign: a file complete or none, and never through a link. A file
    // size limit of 0 fails every write as a full disk would.
    {"KeygenOnFullDiskLeavesNoFile", "trap '' XFSZ; ulimit -f 0; $V keygen carol --no-passphrase",
     2, "", "velmora: cannot write carol.pub: File too large",
     ONLY_THE_SET_UP_FILES
     " && $V keygen carol --no-passphrase && [ -s carol.key ] && [ -s carol.pub ]"},
    {"KeygenForceOnFullDiskKeepsTheOldPair",
     "trap '' XFSZ; ulimit -f 0; $V keygen alice --no-passphrase --force", 2, "",
     "velmora: cannot write alice.pub: File too large",
     "cmp alice.key saved.key && cmp alice.pub saved.pub && " ONLY_THE_SET_UP_FILES},
    {"SignOnFullDiskLeavesNoFile",
     "rm message.sig && (trap '' XFSZ; ulimit -f 0; $V sign alice.key message)", 2, "",
     "velmora: cannot write message.sig: File too large",
     "cp signature message.sig && " ONLY_THE_SET_UP_FILES},
    {"SignForceOnFullDiskKeepsTheOldSignature",
     "trap '' XFSZ; ulimit -f 0; $V sign alice.key message --force", 2, "",
     "velmora: cannot write message.sig: File too large",
     "cmp message.sig signature && " ONLY_THE_SET_UP_FILES},
    {"KeygenForceReplacesAHardLinkNotItsTarget",
     "ln alice.key other.key && $V keygen alice --no-passphrase --force", 0, "", "",
     "cmp other.key saved.key && ! cmp -s alice.key saved.key && "
     "[ $(stat -c %h other.key) = 1 ] && [ $(stat -c %a alice.key) = 600 ]"},
    {"KeygenForceReplacesASymbolicLinkNotItsTarget",
     "mv alice.key target.key && ln -s target.key alice.key && $V keygen alice --no-passphrase "
     "--force",
     0, "", "",
     "cmp target.key saved.key && [ ! -L alice.key ] && [ $(stat -c %a alice.key) = 600 ]"},
    {"SignDoesNotWriteThroughADanglingLink",
     "ln -s elsewhere.sig other.sig && echo other >other && $V sign alice.key other", 2, "",
     "velmora: other.sig exists; use --force to replace it", "[ ! -e elsewhere.sig ]"},
    {"SignForceReplacesASymbolicLinkNotItsTarget",
     "ln -s signature other.sig && echo other >other && $V sign alice.key other --force", 0, "", "",
     "[ ! -L other.sig ] && cmp -s signature message.sig && $V verify alice.pub other"},

    // What a name for the output leads to decides: a device, a FIFO or the
    // program's own standard output is written as it is, never replaced; a
    // socket or a folder is neither written nor replaced; --force replaces a
    // regular file, but never the key or the file being signed.
    {"SignToADeviceWritesThrough", "$V sign alice.key message -o /dev/null", 0, "", "",
     "[ -c /dev/null ]"},
    {"SignForceToALinkToADeviceWritesThrough",
     "ln -s /dev/null null && $V sign alice.key message -o null --force", 0, "", "",
     "[ -L null ] && [ \"$(readlink null)\" = /dev/null ] && [ -c /dev/null ]"},
    {"SignForceToAFifoWritesThrough",
     "mkfifo out && { timeout 20 cat out >got & } && $V sign alice.key message -o out --force && "
     "wait",
     0, "", "", "[ -p out ] && $V verify alice.pub got message"},
    {"SignToStandardOutputByName", "$V sign alice.key message -o /dev/stdout", 0, nullptr, "",
     "cmp message.sig signature", "velmora signature " ALICE "\n"},
    {"SignForceToStandardOutputByName", "$V sign alice.key message -o /proc/self/fd/1 --force", 0,
     nullptr, "", "cmp message.sig signature", "velmora signature " ALICE "\n"},
    {"SignForceRefusesASocket",
     "python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"sock\")' && "
     "$V sign alice.key message -o sock --force",
     2, "",
     "velmora: sock is not a regular file, a device or a FIFO; it is neither written nor replaced",
     "[ -S sock ]"},
    {"SignForceRefusesAFolder", "mkdir out && $V sign alice.key message -o out --force", 2, "",
     "velmora: out is not a regular file, a device or a FIFO; it is neither written nor replaced",
     "[ -d out ]"},
    {"SignForceKeepsTheFileBeingSigned", "$V sign alice.key message -o message --force", 2, "",
     "velmora: message is a file being signed; it is not replaced",
     "printf 'Pay Bob 10 coins.\\n' | cmp - message"},
    {"SignForceKeepsTheFileBeingSignedBehindALink",
     "ln -s message other && $V sign alice.key message -o other --force", 2, "",
     "velmora: other is a file being signed; it is not replaced",
     "[ -L other ] && printf 'Pay Bob 10 coins.\\n' | cmp - message"},
    {"SignForceKeepsAnotherFileBeingSigned",
     "printf x >a && printf y >a.sig && $V sign alice.key a a.sig --force", 2, "",
     "velmora: a.sig is a file being signed; it is not replaced",
     "[ \"$(cat a.sig)\" = y ] && $V verify alice.pub a.sig"},
    {"SignForceKeepsTheKey", "$V sign alice.key message -o alice.key --force", 2, "",
     "velmora: alice.key is the signing key; it is not replaced", "cmp alice.key saved.key"},

    // keygen NAME: a name that ends in a folder makes no hidden ".key" there; a
    // final ".pub" is NAME's suffix, as ".key" is.
    {"KeygenRefusesANameEndingInASlash", "mkdir sub && $V keygen sub/ --no-passphrase", 2, "",
     "velmora: keygen NAME must end in a file's name: \"sub/\" does not",
     "[ -z \"$(ls -A sub)\" ]"},
    {"KeygenRefusesANameEmptyAfterItsFolder", "mkdir sub && $V keygen sub/.key --no-passphrase", 2,
     "", "velmora: keygen NAME must end in a file's name: \"sub/.key\" does not",
     "[ -z \"$(ls -A sub)\" ]"},
    {"KeygenNameWithDotPub", "$V keygen carol.pub --no-passphrase", 0, "", "",
     ONLY_THE_SET_UP_FILES_AND_CAROL},
    {"KeygenTakesTheLongestNames",
     "n=$(printf 'k%.0s' $(seq 251)) && $V keygen $n --no-passphrase && [ -s $n.key ] && [ -s "
     "$n.pub ]",
     0, "", ""},
    {"SignTakesTheLongestNames",
     "n=$(printf 'm%.0s' $(seq 251)) && cp message $n && $V sign alice.key $n && "
     "$V verify alice.pub $n",
     0, "valid\n", ""},

    // keygen --force replaces the pair whole or not at all: the private key
    // first, and the old one back should the public key then fail; a folder in
    // the way is refused before anything is written; pairs made at once never
    // mix.
    {"KeygenForceRefusesAFolderForTheKey",
     "rm alice.key && mkdir alice.key && $V keygen alice --no-passphrase --force", 2, "",
     "velmora: alice.key is not a regular file; keygen replaces files only",
     "[ -d alice.key ] && cmp alice.pub saved.pub"},
    {"KeygenForceKeepsThePairWhenTheKeyCannotBeReplaced",
     SHIMMED("VELMORA_SHIM_FAIL_AT=alice.key") "$V keygen alice --no-passphrase --force", 2, "",
     "velmora: cannot write alice.key: Operation not permitted",
     ALICE_UNCHANGED " && " ONLY_THE_SET_UP_FILES, "", false, 1, true},
    {"KeygenForceKeepsThePairWhenThePublicKeyCannotBeReplaced",
     SHIMMED("VELMORA_SHIM_FAIL_AT=alice.pub") "$V keygen alice --no-passphrase --force", 2, "",
     "velmora: cannot write alice.pub: Operation not permitted",
     ALICE_UNCHANGED " && " ONLY_THE_SET_UP_FILES, "", false, 1, true},
    {"KeygenForceInParallelLeavesAMatchingPair",
     "for round in $(seq 30); do "
     "for i in $(seq 20); do $V keygen same --no-passphrase --force 2>/dev/null & done; wait; "
     "$V sign same.key message -o same.sig --force && "
     "$V verify same.pub same.sig message >/dev/null || exit 1; done",
     0, "", ""},

    // A new file has no name until it is complete, so a keygen killed part way
    // leaves nothing; where the file system has no unnamed files, the next
    // keygen of that name removes what a killed one left. Names reach the disk
    // with their folder.
    {"KilledKeygenLeavesNoFile",
     "{ " SHIMMED("VELMORA_SHIM_KILL_AT=carol.key") "$V keygen carol --no-passphrase; } "
                                                    "2>/dev/null; [ $? = 137 ]",
     0, "", "", ONLY_THE_SET_UP_FILES, "", false, 1, true},
    {"KilledKeygenForceLeavesNothingAfterTheNext",
     "{ " SHIMMED("VELMORA_SHIM_KILL_AT=alice.key") "$V keygen alice --no-passphrase --force; } "
                                                    "2>/dev/null; "
                                                    "$V keygen alice --no-passphrase --force",
     0, "", "", ONLY_THE_SET_UP_FILES, "", false, 1, true},
    {"KilledKeygenWithoutUnnamedFilesLeavesNothingAfterTheNext",
     "{ " SHIMMED(
         "VELMORA_SHIM_NO_TMPFILE=1 VELMORA_SHIM_KILL_AT=carol.key") "$V keygen carol "
                                                                     "--no-passphrase; } "
                                                                     "2>/dev/null; ls -A | grep -q "
                                                                     "'^\\.vm' && $V keygen carol "
                                                                     "--no-passphrase",
     0, "", "", ONLY_THE_SET_UP_FILES_AND_CAROL, "", false, 1, true},
    {"KeygenAndSignWithoutUnnamedFiles",
     SHIMMED("VELMORA_SHIM_NO_TMPFILE=1") "$V keygen alice --no-passphrase --force && " SHIMMED(
         "VELMORA_SHIM_NO_TMPFILE=1") "$V sign alice.key message --force && "
                                      "$V verify alice.pub message",
     0, "valid\n", "", "! cmp -s alice.key saved.key && " ONLY_THE_SET_UP_FILES, "", false, 1,
     true},
    {"NewNamesReachTheDiskWithTheirFolder",
     SHIMMED("VELMORA_SHIM_LOG=log") "$V keygen carol --no-passphrase && " SHIMMED(
         "VELMORA_SHIM_LOG=log") "$V sign alice.key message --force",
     0, "", "",
     "[ \"$(grep -A1 'carol.pub$' log | tail -1)\" = 'fsync folder' ] && "
     "[ \"$(grep -A1 'message.sig$' log | tail -1)\" = 'fsync folder' ] && "
     "[ \"$(grep -B1 'carol.pub$' log | head -1)\" = 'link carol.key' ]",
     "", false, 1, true},

    // Standard input is spooled to an unnamed temporary file: a message larger
    // than the memory allowed is signed and checked all the same, and one
    // larger than the space allowed is refused with the reason.
    {"SignStandardInputBeyondTheMemoryAllowed",
     "head -c 40000000 /dev/zero >big && (ulimit -d 16384; cat big | $V sign alice.key - >big.sig) "
     "&& (ulimit -d 16384; cat big | $V verify alice.pub big.sig -) && $V verify alice.pub big.sig "
     "big",
     0, "valid\nvalid\n", "", "true", "", false, 1, true},
    {"SignStandardInputBeyondTheSpaceAllowed",
     "trap '' XFSZ; ulimit -d 65536; ulimit -f 4096; $V sign alice.key - </dev/zero", 2, "",
     "velmora: cannot keep standard input in a temporary file: File too large", "true", "", false,
     1, true},

    // The programs' stack: 16 KiB is enough.
    {"ProgramsRunOnA16KiBStack",
     "cp \"$DATA/SHA1ShortMsg.txt\" . && (ulimit -s 16; $V keygen carol --no-passphrase && "
     "$V sign carol.key message -o carol.sig && $V verify carol.pub carol.sig message && "
     "$V curve >/dev/null && $RC4 >/dev/null && $SHORT >/dev/null)",
     0, "valid\n", "", "true", "", false, 1, true},

    // Only regular files are read: a FIFO or a device is refused, not waited on.
    {"FifoAsPrivateKey", "mkfifo pipe && timeout 20 $V sign pipe message", 2, "",
     "velmora: pipe is not a regular file"},
    {"FifoAsPublicKey", "mkfifo pipe && timeout 20 $V verify pipe signature message", 2, "",
     "velmora: pipe is not a regular file"},
    {"FifoAsSignature", "mkfifo pipe && timeout 20 $V verify alice.pub pipe message", 2, "",
     "velmora: pipe is not a signature text, nor a regular file"},
    {"FifoAsFileDotSig",
     "mkfifo message.fifo.sig && : >message.fifo && "
     "timeout 20 $V verify alice.pub message.fifo",
     2, "", "velmora: message.fifo.sig is not a regular file"},
    {"FifoAsMessageToSign", "mkfifo pipe && timeout 20 $V sign alice.key pipe", 2, "",
     "velmora: pipe is not a regular file", "[ ! -e pipe.sig ]"},
    {"FifoAsMessageToVerify", "mkfifo pipe && timeout 20 $V verify alice.pub signature pipe", 2, "",
     "velmora: pipe is not a regular file"},
    {"FifoAsVectorFile", "mkfifo SHA1LongMsg.txt && timeout 20 $LONG", 2,
     "Cannot read SHA1LongMsg.txt\r\n", "SHA1LongMsg.txt is not a regular file"},
    {"DevZeroAsMessage", "timeout 20 $V sign alice.key /dev/zero -o -", 2, "",
     "velmora: /dev/zero is not a regular file"},
    {"FolderAsMessage", "mkdir folder && $V sign alice.key folder", 2, "",
     "velmora: folder is not a regular file", "[ ! -e folder.sig ]"},
    {"FolderAsPrivateKey", "$V sign . message -o -", 2, "", "velmora: . is not a regular file"},

    // Sizes are checked before anything is read (sparse files: no disk used).
    {"HugeMessageToSignRefusedAtOnce", "truncate -s 5G big && timeout 20 $V sign alice.key big", 2,
     "", "velmora: big is larger than 4294967295 bytes (4 GiB - 1)", "[ ! -e big.sig ]"},
    {"HugeMessageToVerifyRefusedAtOnce",
     "truncate -s 5G big && timeout 20 $V verify alice.pub signature big", 2, "",
     "velmora: big is larger than 4294967295 bytes (4 GiB - 1)"},
    {"HugeStandardInputRefusedAtOnce", "truncate -s 5G big && timeout 20 $V sign alice.key - <big",
     2, "", "velmora: standard input is larger than 4294967295 bytes (4 GiB - 1)"},
    {"HugeSignatureFileRefusedUnread",
     "truncate -s 1G big && timeout 20 $V verify alice.pub big message", 2, "",
     "velmora: big does not hold a signature (it is larger than 512 bytes)"},

    // Failures say why.
    {"MissingKeySaysWhy", "$V sign missing.key message", 2, "",
     "velmora: cannot read missing.key: No such file or directory"},
    {"MissingPublicKeySaysWhy", "$V verify missing.pub message", 2, "",
     "velmora: cannot read missing.pub: No such file or directory"},
    {"MissingMessageSaysWhy", "$V sign alice.key missing", 2, "",
     "velmora: cannot read missing: No such file or directory", "[ ! -e missing.sig ]"},
    {"MissingMessageToVerifySaysWhy", "$V verify alice.pub signature missing", 2, "",
     "velmora: cannot read missing: No such file or directory"},
    {"KeygenInMissingFolderSaysWhy", "$V keygen missing/carol --no-passphrase", 2, "",
     "velmora: cannot write missing/carol.pub: No such file or directory"},
    {"SignIntoMissingFolderSaysWhy", "$V sign alice.key message -o missing/message.sig", 2, "",
     "velmora: cannot write missing/message.sig: No such file or directory"},

    // A private key whose group or others have any permission bit is refused,
    // as ssh refuses one; the owner's own bits are the owner's business.
    MODE_REFUSED("644"),
    MODE_REFUSED("640"),
    MODE_REFUSED("604"),
    MODE_REFUSED("620"),
    MODE_REFUSED("602"),
    MODE_REFUSED("610"),
    MODE_REFUSED("601"),
    MODE_REFUSED("660"),
    MODE_TAKEN("600"),
    MODE_TAKEN("400"),
    MODE_TAKEN("700"),
    {"OpenPublicKeyIsFine", "chmod 666 alice.pub && $V verify alice.pub message", 0, "valid\n", ""},
    {"ReadablePrivateKeyHoldingNoKeySaysSoFirst",
     "echo hello >open.key && chmod 644 open.key && $V sign open.key message", 2, "",
     "velmora: open.key does not hold a private key"},

    // Standard input: read when "-" names it, an error when it is closed.
    {"MessageOnStandardInput",
     "$V sign alice.key - <message >again && $V verify alice.pub again - <message", 0, "valid\n",
     ""},
    {"ClosedStandardInputToSign", "$V sign alice.key - <&-", 2, "",
     "velmora: cannot read standard input: Bad file descriptor"},
    {"ClosedStandardInputToVerify", "$V verify alice.pub signature - <&-", 2, "",
     "velmora: cannot read standard input: Bad file descriptor"},

    // A file cut short while it is read is an error, not a crash, and gives no result.
    {"MessageToSignShrinksWhileRead", CUT_WHILE_MAPPED("big", "$V sign alice.key big"), 2, "",
     "velmora: cannot read big: it changed while being read", "[ ! -e big.sig ]", "", true},
    {"MessageToVerifyShrinksWhileRead",
     CUT_WHILE_MAPPED("big", "$V verify alice.pub signature big"), 2, "",
     "velmora: cannot read big: it changed while being read", "true", "", true},
    {"VectorFileShrinksWhileRead", CUT_WHILE_MAPPED("SHA1LongMsg.txt", "$LONG"), 2, "",
     "sha1check_long: cannot read SHA1LongMsg.txt: it changed while being read", "true", "", true},
};

// `text` with every {alice} replaced by alice's key id.
std::string WithKeyId(std::string text, const std::string& aliceId) {
  const std::string mark = ALICE;
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), aliceId);
  }
  return text;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a failure shows of its case: the name and the command, not the bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name << ": " << c.command;
}

class ProgramsEndToEnd : public testing::TestWithParam<Case> {};

TEST_P(ProgramsEndToEnd, BehavesAsDocumented) {
  const Case& c = GetParam();
  if (const char* emulator = std::getenv("VELMORA_EMULATOR"); emulator != nullptr && c.realFaults) {
    GTEST_SKIP() << "under emulation (" << emulator << "): bus errors are reported at another page";
  }
  if (const char* emulator = std::getenv("VELMORA_EMULATOR");
      emulator != nullptr && c.plainProcess) {
    GTEST_SKIP() << "under emulation (" << emulator << "): the case preloads or limits the program";
  }
#if VELMORA_SANITIZED
  if (c.plainProcess) {
    GTEST_SKIP() << "in a sanitizer build: the case preloads or limits the program, which the "
                    "sanitizer's runtime does not fit";
  }
#endif
  std::string folder = (fs::temp_directory_path() / "velmora_end_to_end.XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string programs =
      "V=" + Quoted(VELMORA_CLI_PATH) + "; RC4=" + Quoted(RC4VECTORS_PATH) +
      "; LONG=" + Quoted(SHA1CHECK_LONG) + "; SHORT=" + Quoted(SHA1CHECK_SHORT) +
      "; SHIM=" + Quoted(VELMORA_FILE_CALL_SHIM) +
      "; DATA=" + Quoted(VELMORA_TESTDATA_DIR "/nist") + "; PY=" + Quoted(VELMORA_PYTHON) +
      "; LINES=" + Quoted(SIGNED_LINES_ORACLE) + "; JSON=" + Quoted(JSON_VERDICTS) + "; ";
  const ChildRun setUp = RunChild({"/bin/sh", "-c", programs + kSetUp}, folder);
  ASSERT_EQ(setUp.exitCode, 0) << setUp.err;
  const ChildRun header = RunChild({"/bin/sh", "-c", "sed -n 1p alice.pub"}, folder);
  const std::string aliceId = header.out.substr(header.out.rfind(' ') + 1, 16);

  const ChildRun run = RunChild({"/bin/sh", "-c", programs + c.command}, folder);
  EXPECT_EQ(run.exitCode, c.status) << c.command << "\nstderr: " << run.err;
  if (c.out != nullptr) {
    EXPECT_EQ(run.out, WithKeyId(c.out, aliceId)) << c.command;
  }
  EXPECT_NE(run.out.find(WithKeyId(c.outHas, aliceId)), std::string::npos)
      << c.command << "\nstdout: " << run.out;
  const std::string err = WithKeyId(c.err, aliceId);
  if (err.empty()) {
    EXPECT_EQ(run.err, "") << c.command;
  } else {
    EXPECT_NE(run.err.find(err), std::string::npos) << c.command << "\nstderr: " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.errLines)
        << "not " << c.errLines << " line(s): " << run.err;
    EXPECT_TRUE(run.err.ends_with('\n')) << run.err;
  }
  const ChildRun check = RunChild({"/bin/sh", "-c", programs + c.check}, folder);
  EXPECT_EQ(check.exitCode, 0) << "check failed: " << c.check << "\n" << check.err;
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramsEndToEnd, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmora::test
