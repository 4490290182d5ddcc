// velmora: make keys, sign and verify from the command line. An outside host of
// libvelmora.so: it knows the library only through lib/velmora.h (and uses the
// toolkit's own SHA-1 for key ids).
//
//   velmora keygen NAME[.key] [--force]            NAME.key (mode 0600) and NAME.pub
//   velmora sign KEY FILE [-o PATH|-] [--force]    FILE.sig by default
//   velmora verify KEY FILE                        checks FILE against FILE.sig
//   velmora verify KEY SIGNATURE FILE
//   velmora curve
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
    {"keygen", kKeygenHelp, RunKeygen}, {"sign", kSignHelp, RunSign},
    {"verify", kVerifyHelp, RunVerify}, {"id", kIdHelp, RunId},
    {"curve", kCurveHelp, RunCurve},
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
