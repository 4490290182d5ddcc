// Runs the built sha1check_long and sha1check_short in a scratch folder and checks
// their standard output (byte for byte), standard error and exit status. Expected
// digests come from OpenSSL or from the NIST files themselves.

#include <gtest/gtest.h>
#include <openssl/sha.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/hex.h"

namespace {

namespace fs = std::filesystem;

// Describes one checker program: its display name, the path of its executable, the vector file it
// opens, how many vectors it must read before giving a verdict, and whether it reads a message
// written as 00 as the empty message.
struct Build {
  const char* name;
  const char* program;
  const char* fileName;
  int vectors;
  bool zeroByteIsEmpty;
};

// The long build checks 64 vectors and hashes 00 as one zero byte; the short build checks 65 and
// treats 00 as empty.
const Build kLong{"Long", SHA1CHECK_LONG, "SHA1LongMsg.txt", 64, false};
const Build kShort{"Short", SHA1CHECK_SHORT, "SHA1ShortMsg.txt", 65, true};

// A status of -1 is left only when the scratch folder cannot be made, and no case expects that
// status.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `build` in a fresh folder holding its vector file with `text`, or no file at all.
Outcome RunChecker(const Build& build, const std::string* text) {
  // mkdtemp replaces the trailing XXXXXX in place, so the string's own buffer is passed, and
  // afterwards it holds the name of the created folder.
  std::string scratch = (fs::temp_directory_path() / "sha1check_test.XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) return {};
  const fs::path folder = scratch;
  // The vector file goes into a "run" subfolder whose path is handed to RunChild; a null text
  // leaves that folder empty.
  fs::create_directory(folder / "run");
  if (text != nullptr) {
    std::ofstream(folder / "run" / build.fileName, std::ios::binary) << *text;
  }
  const velmora::test::ChildRun run =
      velmora::test::RunChild({build.program}, (folder / "run").string());
  // The scratch folder is removed before the result is copied out, since run already holds the
  // captured output.
  fs::remove_all(folder);
  Outcome outcome;
  // A child ended by a signal is reported as 128 plus the signal number, as shells do: signal 11
  // gives 139. This keeps it from passing for exit 0, 1 or 2.
  outcome.status = run.signal != 0 ? 128 + run.signal : run.exitCode;
  outcome.out = run.out;
  outcome.err = run.err;
  return outcome;
}

std::string Hex(const std::string& bytes, bool upper = false) {
  using velmora::test::HexCase;
  return velmora::test::HexOf(bytes, upper ? HexCase::kUpper : HexCase::kLower);
}

// Returns the 20 raw digest bytes, not hex; Hex turns them into text.
std::string Sha1(const std::string& message) {
  std::string digest(20, '\0');
  SHA1(reinterpret_cast<const unsigned char*>(message.data()), message.size(),
       reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains `from` is not
  // scanned again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// 1-based number of the line holding the first occurrence of `needle`.
int LineOf(const std::string& text, const std::string& needle) {
  const std::size_t at = text.find(needle);
  // A missing needle is recorded as a test failure that names it.
  EXPECT_NE(at, std::string::npos) << needle;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// `count` messages of 1 to 300 bytes, different for every index.
std::vector<std::string> Messages(int count) {
  std::vector<std::string> messages;
  for (int k = 0; k < count; ++k) {
    // Lengths follow 1 + 37k mod 300: k = 0 gives 1 byte, k = 1 gives 38 and k = 9 gives 35.
    // Because 37 and 300 share no factor, the first 300 indices all get different lengths.
    std::string m(1 + (k * 37) % 300, '\0');
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<char>(k * 131 + i * 7 + 1);
    messages.push_back(m);
  }
  return messages;
}

struct VectorLines {
  std::string len, msg, md;
};

// A vector file in NIST layout; `edit` may change the lines of vector k first.
std::string VectorFile(const std::vector<std::string>& messages,
                       const std::function<void(int, VectorLines&)>& edit = nullptr) {
  // The header and every line end in CRLF. Each vector is a Len line in bits, then Msg and MD
  // lines in lowercase hex, then a blank line.
  std::string text = "# SHA-1 vectors\r\n\r\n[L = 20]\r\n\r\n";
  for (int k = 0; k < static_cast<int>(messages.size()); ++k) {
    VectorLines lines{"Len = " + std::to_string(messages[k].size() * 8),
                      "Msg = " + Hex(messages[k]), "MD = " + Hex(Sha1(messages[k]))};
    // The edit sees vector k after its correct lines are built, so a case can break one field and
    // leave the rest intact.
    if (edit) edit(k, lines);
    text += lines.len + "\r\n" + lines.msg + "\r\n" + lines.md + "\r\n\r\n";
  }
  return text;
}

// The checker's digest lines for the first `count` messages.
std::string DigestLines(const std::vector<std::string>& messages, int count) {
  std::string out;
  // The checker must print each digest as uppercase hex ending in CRLF.
  for (int k = 0; k < count; ++k) out += Hex(Sha1(messages[k]), true) + "\r\n";
  return out;
}

const std::string kValid = "All hashes are valid.\r\n";
const std::string kInvalid = "Invalid hash found !!\r\n";

// Errors are written as file:line: message and end in a bare line feed, unlike the CRLF lines on
// standard output.
std::string Error(const Build& b, int line, const std::string& what) {
  return std::string(b.fileName) + ":" + std::to_string(line) + ": " + what + "\n";
}

std::string TextEnds(const Build& b, int line, int done) {
  return Error(b, line,
               "the text ends after " + std::to_string(done) + " of " + std::to_string(b.vectors) +
                   " vectors");
}

// The text fed to the checker, and the standard output, exit status and standard error it must
// then produce.
struct Expected {
  std::string text;
  std::string out;
  int status;
  std::string err;
};

struct Case {
  const char* name;
  // A plain function pointer is enough because no case's lambda captures anything.
  Expected (*make)(const Build&);
};

const Case kCases[] = {
    {"AllValid",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       return Expected{VectorFile(m), DigestLines(m, b.vectors) + kValid, 0, ""};
     }},
    {"WrongDigestCountsButAllLinesPrint",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         // Flipping the last digit between 0 and 1 (any other digit becomes 0) always changes
         // vector 5's digest.
         if (k == 5) v.md.back() = v.md.back() == '0' ? '1' : '0';
       });
       return Expected{text, DigestLines(m, b.vectors) + kInvalid, 1, ""};
     }},
    {"SkipsOtherLinesAndIgnoresLen",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int, VectorLines& v) {
         // Neither the wrong Len on every vector nor the lines inserted after Msg (Len = 8,
         // Msg=ab, MD= ab, md = 00) changes the output. The message length therefore comes from
         // its hex, and those lines are skipped.
         v.len = "Len = 99999";
         v.msg += "\r\n# comment\r\n[L = 20]\r\n\r\nLen = 8\r\nMsg=ab\r\nMD= ab\r\nmd = 00";
       });
       return Expected{text, DigestLines(m, b.vectors) + kValid, 0, ""};
     }},
    {"IgnoresEverythingAfterTheLastVector",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       // After all N vectors come three with MD = 00 and then a bad Msg and MD, none of which the
       // checker may read.
       const auto wrong = VectorFile(Messages(3), [](int, VectorLines& v) { v.md = "MD = 00"; });
       return Expected{VectorFile(m) + wrong + "Msg = zz\r\nMD = 1",
                       DigestLines(m, b.vectors) + kValid, 0, ""};
     }},
    {"DecodesUpperCaseHex",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int, VectorLines& v) {
         v.msg = "Msg = " + Upper(v.msg.substr(6));
         v.md = "MD = " + Upper(v.md.substr(5));
       });
       return Expected{text, DigestLines(m, b.vectors) + kValid, 0, ""};
     }},
    {"AcceptsBareLineFeeds",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       return Expected{ReplaceAll(VectorFile(m), "\r\n", "\n"), DigestLines(m, b.vectors) + kValid,
                       0, ""};
     }},
    {"AcceptsLastLineWithoutLineEnd",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       std::string text = VectorFile(m);
       // Removing four characters drops the last blank line and the last MD line's own CRLF.
       text.resize(text.size() - 4);
       return Expected{text, DigestLines(m, b.vectors) + kValid, 0, ""};
     }},
    {"HoldsAFullBufferMessage",
     [](const Build& b) {
       auto m = Messages(b.vectors);
       // 81920 bytes is the buffer size named in MessageBeyondTheBuffer's error, so this message
       // just fits.
       m[1] = std::string(81920, '\x5a');
       return Expected{VectorFile(m), DigestLines(m, b.vectors) + kValid, 0, ""};
     }},
    {"SingleZeroByteMessage",
     [](const Build& b) {
       // NIST writes the empty message as 00; only the short build reads it so.
       auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         if (k == 0) v = {"Len = 0", "Msg = 00", "MD = " + Hex(Sha1(""))};
       });
       // The expected lines use what each build hashes. The long build prints SHA-1 of one zero
       // byte, which differs from the empty message's MD, so it reports invalid and exits 1.
       m[0] = b.zeroByteIsEmpty ? std::string() : std::string(1, '\0');
       return Expected{text, DigestLines(m, b.vectors) + (b.zeroByteIsEmpty ? kValid : kInvalid),
                       b.zeroByteIsEmpty ? 0 : 1, ""};
     }},
    {"ShortDigestNeverMatchesLeftoverBytes",
     [](const Build& b) {
       // The message's 20th byte equals its digest's 20th byte, so a 19-byte digest
       // line followed by what the message left in the buffer would look right.
       auto m = Messages(b.vectors);
       // Puts increasing counter values into the first two bytes of message 2, which is 75 bytes
       // long, until byte 19 of its digest equals byte 19 of the message. m is changed before the
       // file is built, so the file and the expected lines agree.
       for (int c = 0; Sha1(m[2])[19] != m[2][19]; ++c) {
         m[2][0] = static_cast<char>(c);
         m[2][1] = static_cast<char>(c >> 8);
       }
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         // Dropping two hex digits leaves a 19-byte digest.
         if (k == 2) v.md.resize(v.md.size() - 2);
       });
       return Expected{text, DigestLines(m, b.vectors) + kInvalid, 1, ""};
     }},
    // Malformed text: exit 2, digests printed so far stay, no verdict.
    {"EmptyFile",
     [](const Build& b) {
       return Expected{"", "", 2, TextEnds(b, 1, 0)};
     }},
    {"TooFewVectors",
     [](const Build& b) {
       const auto m = Messages(10);
       const auto text = VectorFile(m);
       // Ten full vectors and then the end: the error names the line just past the last line feed.
       return Expected{text, DigestLines(m, 10), 2, TextEnds(b, LineOf(text + "@", "@"), 10)};
     }},
    {"EndsBetweenMessageAndDigest",
     [](const Build& b) {
       const auto m = Messages(11);
       std::string text = VectorFile(m);
       // Cutting at the last MD line leaves vector 11 with only Len and Msg. Its digest is still
       // expected on standard output while the error counts 10 vectors done, so a digest is
       // printed as soon as its message is read.
       text.resize(text.rfind("MD = "));
       return Expected{text, DigestLines(m, 11), 2, TextEnds(b, LineOf(text + "@", "@"), 10)};
     }},
    {"EmptyMessageField",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         // Vector 3's empty Msg stops the run before its digest, so only vectors 0 to 2 print.
         if (k == 3) v.msg = "Msg = ";
       });
       return Expected{text, DigestLines(m, 3), 2,
                       Error(b, LineOf(text, "Msg = \r"), "empty data field")};
     }},
    {"DigestLineCutShort",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         // "MD =" with no value is taken as a digest line with an empty field; vector 3's digest
         // has already printed by then.
         if (k == 3) v.md = "MD =";
       });
       return Expected{text, DigestLines(m, 4), 2,
                       Error(b, LineOf(text, "MD =\r"), "empty data field")};
     }},
    {"OddDigitCount",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         // Dropping the last digit leaves 39, and the error line is found by those 39 digits
         // followed by CR.
         if (k == 3) v.md.pop_back();
       });
       return Expected{text, DigestLines(m, 4), 2,
                       Error(b, LineOf(text, Hex(Sha1(m[3])).substr(0, 39) + "\r"),
                             "odd number of hex digits in the data field")};
     }},
    {"OddDigitCountAtEndOfText",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       std::string text = VectorFile(m);
       // Removing five characters drops the final CRLF CRLF and the last digit, so the odd count
       // is met at the end of the text with no line end.
       text.resize(text.size() - 5);
       return Expected{text, DigestLines(m, b.vectors), 2,
                       Error(b, LineOf(text, Hex(Sha1(m.back())).substr(0, 39)),
                             "odd number of hex digits in the data field")};
     }},
    {"NotAHexDigit",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         if (k == 3) v.msg = "Msg = 0g";
       });
       return Expected{text, DigestLines(m, 3), 2,
                       Error(b, LineOf(text, "Msg = 0g"),
                             "a character that is not a hex digit in the data field")};
     }},
    {"LoneCarriageReturnInField",
     [](const Build& b) {
       const auto m = Messages(b.vectors);
       const auto text = VectorFile(m, [](int k, VectorLines& v) {
         // A CR inside the MD line that is not followed by LF counts as a field character, not as
         // a line end.
         if (k == 3) v.md += "\r00";
       });
       return Expected{
           text, DigestLines(m, 4), 2,
           Error(b, LineOf(text, "\r00"), "a character that is not a hex digit in the data field")};
     }},
    {"MessageBeyondTheBuffer",
     [](const Build& b) {
       auto m = Messages(b.vectors);
       // One byte over the buffer: the error comes at vector 1's Msg line, after vector 0's digest
       // has printed.
       m[1] = std::string(81921, '\x5a');
       const auto text = VectorFile(m);
       return Expected{
           text, DigestLines(m, 1), 2,
           Error(b, LineOf(text, "Msg = 5a5a"), "data field longer than the 81920-byte buffer")};
     }},
};

// These let googletest show each parameter by its name.
void PrintTo(const Build& build, std::ostream* os) {
  *os << build.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Every build is paired with every case, and the test name joins the two, e.g. LongAllValid.
class Sha1CheckCases : public ::testing::TestWithParam<std::tuple<Build, Case>> {};

TEST_P(Sha1CheckCases, OutputErrorAndStatus) {
  const auto& [build, c] = GetParam();
  const Expected expected = c.make(build);
  const Outcome got = RunChecker(build, &expected.text);
  EXPECT_EQ(got.out, expected.out);
  EXPECT_EQ(got.err, expected.err);
  EXPECT_EQ(got.status, expected.status);
}

INSTANTIATE_TEST_SUITE_P(Both, Sha1CheckCases,
                         ::testing::Combine(::testing::Values(kLong, kShort),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

class Sha1CheckBuilds : public ::testing::TestWithParam<Build> {};

// N digest lines, each NIST's own expected value, then the verdict.
TEST_P(Sha1CheckBuilds, PassesTheShippedNistFile) {
  const Build& build = GetParam();
  const std::string text = ReadFile(fs::path(VELMORA_TESTDATA_DIR) / "nist" / build.fileName);
  ASSERT_FALSE(text.empty());
  std::string expected;
  int vectors = 0;
  // The expected lines are the 40 hex digits after each of the first N "\nMD = " markers,
  // uppercased. A file with fewer markers stops the test.
  for (std::size_t at = 0; vectors < build.vectors; ++vectors) {
    at = text.find("\nMD = ", at);
    ASSERT_NE(at, std::string::npos);
    at += 6;
    expected += Upper(text.substr(at, 40)) + "\r\n";
  }
  expected += kValid;

  const Outcome got = RunChecker(build, &text);
  EXPECT_EQ(got.out, expected);
  // N digest lines plus the verdict make N + 1 line feeds.
  EXPECT_EQ(std::count(got.out.begin(), got.out.end(), '\n'), build.vectors + 1);
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 0);
}

TEST_P(Sha1CheckBuilds, MissingFilePrintsOnlyTheOpenFailure) {
  const Build& build = GetParam();
  // A null text means the run folder holds no vector file.
  const Outcome got = RunChecker(build, nullptr);
  // The open failure is reported on standard output with CRLF and exit 2, with nothing on standard
  // error.
  EXPECT_EQ(got.out, std::string("Cannot read ") + build.fileName + "\r\n");
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Both, Sha1CheckBuilds, ::testing::Values(kLong, kShort),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
