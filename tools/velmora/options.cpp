/*
 * Sorts arguments into options and operands by the table a command accepts, and answers lookups by
 * scanning the options given.
 */
#include "tools/velmora/options.h"

#include "tools/velmora/report.h"

namespace velmora::cli {

bool Options::Has(std::string_view name) const {
  return Value(name) != nullptr;
}

const std::string* Options::Value(std::string_view name) const {
  const std::string* found = nullptr;
  // The whole list is scanned and the last match kept, so "-o a -o b" gives "b".
  for (const auto& [option, value] : given) {
    if (option == name) found = &value;
  }
  return found;
}

bool ParseOptions(const Arguments& arguments, std::string_view command,
                  std::span<const OptionSpec> accepted, Options& options, int& status) {
  const std::string help = std::string(command) + " ";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "--") {
      // Everything after "--" is an operand, even "--help" or "-x".
      options.operands.insert(options.operands.end(), arguments.begin() + i + 1, arguments.end());
      break;
    }
    const OptionSpec* match = nullptr;
    for (const OptionSpec& s : accepted) {
      if (a == s.name || (!s.shortName.empty() && a == s.shortName)) match = &s;
    }
    if (match == nullptr) {
      // A lone "-" and any argument not starting with '-' are operands.
      if (a.size() > 1 && a[0] == '-') {
        status = UsageError("unknown option " + a, help);
        return false;
      }
      options.operands.push_back(a);
    } else if (match->value.empty()) {
      options.given.emplace_back(match->name, std::string());
    } else {
      // An empty next argument counts as missing; otherwise the next argument is taken whatever it
      // is, so "-o -x" writes to a file named "-x".
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        status = UsageError(a + " needs " + std::string(match->value), help);
        return false;
      }
      options.given.emplace_back(match->name, arguments[++i]);
    }
  }
  return true;
}

bool WantsHelp(const Arguments& arguments) {
  for (const auto& a : arguments) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

}  // namespace velmora::cli
