/*
 * Sends a converted key or signature to standard output, or to the new file named by --output; "-"
 * and no --output both mean standard output.
 */
#include "tools/velmora/command_output.h"

#include "tools/velmora/new_file.h"
#include "tools/velmora/report.h"

namespace velmora::cli {

int WriteResult(const Options& options, std::string_view bytes, unsigned mode) {
  const std::string* output = options.Value(kOutputOption.name);
  if (output == nullptr || *output == "-") return PrintAll(bytes);
  return WriteNewFile(*output, mode, bytes.data(), bytes.size(), options.Has(kForceOption.name));
}

}  // namespace velmora::cli
