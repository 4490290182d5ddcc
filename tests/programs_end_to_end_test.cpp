// The programs against what a careless user, a full disk or an attacker hands
// them: full output devices, FIFOs, huge and special files, a closed standard
// input, keys others can read, whitespace around texts, links where keygen
// writes. Each case runs in a fresh folder that holds the key pair alice.key
// and alice.pub, a message and its signature; a shell runs the case's command
// (so it can redirect, link and limit) and then its check.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/child_process.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  // Run by /bin/sh in the case's folder; $V, $RC4, $LONG and $SHORT are the
  // programs, $DATA the NIST vector folder. `timeout` guards every command that
  // could block, so a regression fails instead of hanging.
  const char* command;
  int status;
  const char* out;             // the whole standard output; null: not checked
  const char* err;             // what the one line on standard error holds; "": nothing at all
  const char* check = "true";  // a shell command that must then succeed
};

// A failed keygen leaves no file behind: neither the pair it was making nor a
// temporary one.
#define ONLY_THE_SET_UP_FILES \
  "[ \"$(ls -A | tr '\\n' ' ')\" = 'alice.key alice.pub message saved.key saved.pub signature ' ]"

const Case kCases[] = {
    // Every failed write is reported, by every program.
    {"SignToFullDisk", "$V sign alice.key message >/dev/full", 2, "",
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

    // keygen: both files or neither, and never through a link. A file size limit
    // of 0 fails every write as a full disk would.
    {"KeygenOnFullDiskLeavesNoFile", "trap '' XFSZ; ulimit -f 0; $V keygen carol", 2, "",
     "velmora: cannot write carol.pub: File too large",
     ONLY_THE_SET_UP_FILES " && $V keygen carol && [ -s carol.key ] && [ -s carol.pub ]"},
    {"KeygenForceOnFullDiskKeepsTheOldPair", "trap '' XFSZ; ulimit -f 0; $V keygen alice --force",
     2, "", "velmora: cannot write alice.pub: File too large",
     "cmp alice.key saved.key && cmp alice.pub saved.pub && " ONLY_THE_SET_UP_FILES},
    {"KeygenForceReplacesAHardLinkNotItsTarget",
     "ln alice.key other.key && $V keygen alice --force", 0, "", "",
     "cmp other.key saved.key && ! cmp -s alice.key saved.key && "
     "[ $(stat -c %h other.key) = 1 ] && [ $(stat -c %a alice.key) = 600 ]"},
    {"KeygenForceReplacesASymbolicLinkNotItsTarget",
     "mv alice.key target.key && ln -s target.key alice.key && $V keygen alice --force", 0, "", "",
     "cmp target.key saved.key && [ ! -L alice.key ] && [ $(stat -c %a alice.key) = 600 ]"},
    {"KeygenRefusesToReplaceWithoutForce", "$V keygen alice", 2, "",
     "velmora: alice.key exists; use --force to replace it",
     "cmp alice.key saved.key && cmp alice.pub saved.pub"},

    // Only regular files are read: a FIFO or a device is refused, not waited on.
    {"FifoAsPrivateKey", "mkfifo pipe && timeout 20 $V sign pipe message", 2, "",
     "velmora: pipe is not a regular file"},
    {"FifoAsPublicKey", "mkfifo pipe && timeout 20 $V verify pipe signature message", 2, "",
     "velmora: pipe is not a regular file"},
    {"FifoAsSignature", "mkfifo pipe && timeout 20 $V verify alice.pub pipe message", 2, "",
     "velmora: pipe is not a signature text, nor a regular file"},
    {"FifoAsMessageToSign", "mkfifo pipe && timeout 20 $V sign alice.key pipe", 2, "",
     "velmora: pipe is not a regular file"},
    {"FifoAsMessageToVerify", "mkfifo pipe && timeout 20 $V verify alice.pub signature pipe", 2, "",
     "velmora: pipe is not a regular file"},
    {"FifoAsVectorFile", "mkfifo SHA1LongMsg.txt && timeout 20 $LONG", 2,
     "Cannot read SHA1LongMsg.txt\r\n", "SHA1LongMsg.txt is not a regular file"},
    {"DevZeroAsMessage", "timeout 20 $V sign alice.key /dev/zero", 2, "",
     "velmora: /dev/zero is not a regular file"},
    {"FolderAsMessage", "mkdir folder && $V sign alice.key folder", 2, "",
     "velmora: folder is not a regular file"},

    // Sizes are checked before anything is read (sparse files: no disk used).
    {"HugeMessageToSignRefusedAtOnce", "truncate -s 5G big && timeout 20 $V sign alice.key big", 2,
     "", "velmora: big is larger than 4294967295 bytes (4 GiB - 1)"},
    {"HugeMessageToVerifyRefusedAtOnce",
     "truncate -s 5G big && timeout 20 $V verify alice.pub signature big", 2, "",
     "velmora: big is larger than 4294967295 bytes (4 GiB - 1)"},
    {"HugeStandardInputRefusedAtOnce", "truncate -s 5G big && timeout 20 $V sign alice.key <big", 2,
     "", "velmora: standard input is larger than 4294967295 bytes (4 GiB - 1)"},
    {"HugeSignatureFileRefusedUnread",
     "truncate -s 1G big && timeout 20 $V verify alice.pub big message", 2, "",
     "velmora: big does not hold a signature (it is larger than 512 bytes)"},

    // Key and signature files: whitespace around the text is no fault; a file
    // without the text is an error, not an invalid signature.
    {"WhitespaceAroundSignature",
     "printf '\\n  \\t%s \\r\\n\\n\\n' \"$(cat signature)\" >spaced && "
     "$V verify alice.pub spaced message",
     0, "valid\n", ""},
    {"WhitespaceAroundKeys",
     "printf '\\r\\n\\n  %s\\t\\n' \"$(cat alice.key)\" >spaced.key && chmod 600 spaced.key && "
     "printf ' %s \\n\\n' \"$(cat alice.pub)\" >spaced.pub && "
     "$V sign spaced.key message >again && $V verify spaced.pub again message",
     0, "valid\n", ""},
    {"FileWithoutSignature", "echo hello >other && $V verify alice.pub other message", 2, "",
     "velmora: other does not hold a signature"},
    {"EmptySignatureFile", ": >other && $V verify alice.pub other message", 2, "",
     "velmora: other does not hold a signature"},
    {"SignatureArgumentNeitherTextNorFile", "$V verify alice.pub nothing-here message", 2, "",
     "velmora: nothing-here is not a signature text, and cannot be read as a file either: "
     "No such file or directory"},
    {"SignatureOfAnotherMessageIsInvalid",
     "echo changed >changed && $V verify alice.pub signature changed", 1, "invalid\n", ""},
    {"PrivateKeyWhereThePublicKeyBelongs", "$V verify alice.key signature message", 2, "",
     "velmora: alice.key does not hold a public key"},
    {"PublicKeyWhereThePrivateKeyBelongs", "$V sign alice.pub message", 2, "",
     "velmora: alice.pub does not hold a private key"},

    // Failures say why.
    {"MissingKeySaysWhy", "$V sign missing.key message", 2, "",
     "velmora: cannot read missing.key: No such file or directory"},
    {"MissingMessageSaysWhy", "$V sign alice.key missing", 2, "",
     "velmora: cannot read missing: No such file or directory"},
    {"KeygenInMissingFolderSaysWhy", "$V keygen missing/carol", 2, "",
     "velmora: cannot write missing/carol.pub: No such file or directory"},

    // A private key others can read is refused, with the fix.
    {"WorldReadablePrivateKey", "chmod 644 alice.key && $V sign alice.key message", 2, "",
     "velmora: alice.key can be read by other users; a private key must be readable by its "
     "owner alone: chmod 600 alice.key"},
    {"GroupReadablePrivateKey", "chmod 640 alice.key && $V sign alice.key message", 2, "",
     "chmod 600 alice.key"},

    // Standard input: read when it is there, an error when it is closed.
    {"MessageOnStandardInput",
     "$V sign alice.key <message >again && $V verify alice.pub again <message", 0, "valid\n", ""},
    {"ClosedStandardInputToSign", "$V sign alice.key <&-", 2, "",
     "velmora: cannot read standard input: Bad file descriptor"},
    {"ClosedStandardInputToVerify", "$V verify alice.pub signature <&-", 2, "",
     "velmora: cannot read standard input: Bad file descriptor"},

    {"Version", "$V --version", 0, "velmora 1.1.0\n", ""},
};

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class ProgramsEndToEnd : public testing::TestWithParam<Case> {};

TEST_P(ProgramsEndToEnd, BehavesAsDocumented) {
  const Case& c = GetParam();
  std::string folder = (fs::temp_directory_path() / "velmora_end_to_end.XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string programs =
      "V=" + Quoted(VELMORA_CLI_PATH) + "; RC4=" + Quoted(RC4VECTORS_PATH) +
      "; LONG=" + Quoted(SHA1CHECK_LONG) + "; SHORT=" + Quoted(SHA1CHECK_SHORT) +
      "; DATA=" + Quoted(VELMORA_TESTDATA_DIR "/nist") + "; ";
  const ChildRun setUp = RunChild(
      {"/bin/sh", "-c",
       programs + "$V keygen alice && cp alice.key saved.key && cp alice.pub saved.pub && "
                  "printf 'Pay Bob 10 coins.\\n' >message && $V sign alice.key message >signature"},
      folder);
  ASSERT_EQ(setUp.exitCode, 0) << setUp.err;

  const ChildRun run = RunChild({"/bin/sh", "-c", programs + c.command}, folder);
  EXPECT_EQ(run.exitCode, c.status) << c.command << "\nstderr: " << run.err;
  if (c.out != nullptr) {
    EXPECT_EQ(run.out, c.out) << c.command;
  }
  if (std::string(c.err).empty()) {
    EXPECT_EQ(run.err, "") << c.command;
  } else {
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.command << "\nstderr: " << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line: " << run.err;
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
