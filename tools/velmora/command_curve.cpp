// velmora curve: the curve's domain parameters, one "name = 0x..." per line.

#include "lib/velmora.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/report.h"

namespace velmora::cli {

int RunCurve(const Arguments& arguments) {
  if (!arguments.empty()) return UsageError("curve takes no arguments", "curve ");
  return PrintAll("p = 0x" VELMORA_CURVE_P
                  "\n"
                  "a = 0x" VELMORA_CURVE_A
                  "\n"
                  "b = 0x" VELMORA_CURVE_B
                  "\n"
                  "n = 0x" VELMORA_CURVE_N
                  "\n"
                  "gx = 0x" VELMORA_CURVE_GX
                  "\n"
                  "gy = 0x" VELMORA_CURVE_GY "\n");
}

}  // namespace velmora::cli
