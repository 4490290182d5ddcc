#pragma once

// A command's arguments sorted into options and operands, by a table of the
// options the command accepts.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::cli {

// The arguments after the command's name.
using Arguments = std::vector<std::string>;

// One option a command accepts.
struct OptionSpec {
  std::string_view name;       // "--output": how Options knows it
  std::string_view shortName;  // "-o", or empty
  // Empty for a flag; else the option takes the next argument as its value,
  // and this says what that is when it is missing ("a file name").
  std::string_view value;
};

// What the command line gave.
struct Options {
  std::vector<std::pair<std::string_view, std::string>> given;  // by OptionSpec::name
  std::vector<std::string> operands;

  bool Has(std::string_view name) const;
  // The last value given for `name`; null when it was not given.
  const std::string* Value(std::string_view name) const;
};

// Sorts `arguments` into options from `accepted` and operands ("-" is an
// operand, and so is every argument after "--"); false, after a message in
// `status`, on an unknown option or one without its value (an empty value
// counts as none).
bool ParseOptions(const Arguments& arguments, std::string_view command,
                  std::span<const OptionSpec> accepted, Options& options, int& status);

// Whether "--help" or "-h" is among `arguments` before any "--".
bool WantsHelp(const Arguments& arguments);

}  // namespace velmora::cli
