/*
 * Reports a broken contract as one line on standard error, then aborts.
 */
#include "lib/contract.h"

#include <cstdio>
#include <cstdlib>

#include "platform/standard_output.h"

namespace velmora {

void ContractBroken(const char* condition, const char* file, int line) {
  char text[512];
  // Longer text is cut to 511 characters and still NUL-terminated.
  std::snprintf(text, sizeof text, "%s:%d: contract broken: %s", file, line, condition);
  platform::WriteStandardError(text);
  std::abort();
}

}  // namespace velmora
