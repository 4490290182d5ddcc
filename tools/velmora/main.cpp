// velmora: make keys, sign and verify from the command line. An outside host of
// libvelmora.so: it knows the library only through lib/velmora.h (and uses the
// toolkit's own SHA-1 for key ids).
//
//   velmora keygen NAME[.key] [--no-passphrase] [--force]
//                                                  NAME.key (mode 0600) and NAME.pub
//   velmora sign KEY FILE [-o PATH|-] [--force]    FILE.sig by default
//   velmora verify KEY FILE                        checks FILE against FILE.sig
//   velmora verify KEY SIGNATURE FILE
//   velmora curve [--pem]
//   velmora digest FILE [--binary]                 e = SHA-1(FILE) mod n
//   velmora export-public PUBFILE [--der] [-o OUT] SubjectPublicKeyInfo, PEM or DER
//   velmora export-signature SIGFILE [-o OUT]      DER ECDSA-Sig-Value
//   velmora import-public FILE [-o OUT]            and back
//   velmora import-signature FILE [-o OUT]
//   velmora import-private FILE NAME               NAME.key and NAME.pub
//   velmora passphrase KEY [--no-passphrase]       a new passphrase, or none
//   velmora public KEY [-o OUT]                    the public key of a private one
//
// A protected key's passphrase comes from --passphrase-file FILE, the
// descriptor VELMORA_PASSPHRASE_FD names, or the terminal.
//
// Exit status: 0 success (signature valid), 1 signature invalid, 2 usage error,
// unusable input or failed output, with one line on standard error.

#include <string>
#include <string_view>

#include "platform/standard_output.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/help_texts.h"
#include "tools/velmora/options.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

struct Command {
  std::string_view name;
  std::string_view help;  // printed for "velmora NAME --help", before anything else
  int (*run)(const Arguments& arguments);
};

constexpr Command kCommands[] = {
    {"keygen", kKeygenHelp, RunKeygen},
    {"sign", kSignHelp, RunSign},
    {"verify", kVerifyHelp, RunVerify},
    {"id", kIdHelp, RunId},
    {"curve", kCurveHelp, RunCurve},
    {"digest", kDigestHelp, RunDigest},
    {"export-public", kExportPublicHelp, RunExportPublic},
    {"export-signature", kExportSignatureHelp, RunExportSignature},
    {"import-public", kImportPublicHelp, RunImportPublic},
    {"import-signature", kImportSignatureHelp, RunImportSignature},
    {"import-private", kImportPrivateHelp, RunImportPrivate},
    {"passphrase", kPassphraseHelp, RunPassphrase},
    {"public", kPublicHelp, RunPublic},
};

int Dispatch(int argc, char** argv) {
  if (argc < 2) return UsageError("missing command", "");
  const std::string command = argv[1];
  const Arguments arguments(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") return PrintAll(kMainHelp);
  if (command == "--version") return PrintAll("velmora " VELMORA_VERSION "\n");
  for (const Command& c : kCommands) {
    if (command != c.name) continue;
    if (WantsHelp(arguments)) return PrintAll(c.help);
    return c.run(arguments);
  }
  return UsageError("unknown command " + command, "");
}

}  // namespace
}  // namespace velmora::cli

int main(int argc, char** argv) {
  velmora::platform::ReportBrokenPipes();
  return velmora::cli::Dispatch(argc, argv);
}
