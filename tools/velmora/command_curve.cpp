// velmora curve [--pem]: the curve's domain parameters, one "name = 0x..." per
// line, or as PEM "EC PARAMETERS" (explicit) for OpenSSL to make keys on.

#include <cstdint>

#include "lib/velmora.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/formats/curve_parameters.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kCurveOptions[] = {{"--pem", "", ""}};

}  // namespace

int RunCurve(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "curve", kCurveOptions, options, status)) return status;
  if (!options.operands.empty()) return UsageError("curve takes no arguments", "curve ");
  if (options.Has("--pem")) {
    std::uint8_t buffer[256];
    formats::DerWriter writer{buffer};
    formats::WriteCurveParameters(writer);
    return PrintAll(formats::PemEncode("EC PARAMETERS", formats::DerWritten(writer)));
  }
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
