// velmora export-public PUBFILE [--der] [-o OUT] [--force]: the public key as
// SubjectPublicKeyInfo with the curve's explicit parameters, PEM or DER, as
// OpenSSL and other standard tools read it.

#include <cstdint>
#include <string>

#include "tools/velmora/command_output.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/formats/curve_parameters.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/formats/public_key_info.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kExportPublicOptions[] = {{"--der", "", ""}, kOutputOption, kForceOption};

}  // namespace

int RunExportPublic(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "export-public", kExportPublicOptions, options, status)) {
    return status;
  }
  if (options.operands.size() != 1) {
    return UsageError("export-public takes one PUBFILE", "export-public ");
  }
  const std::string& name = options.operands[0];
  char text[VELMORA_PUBLIC_KEY_BUFFER];
  KeyId id;
  if (!ReadTextFile(name, TextKind::publicKey, text, sizeof text, id, status)) return status;
  formats::PointBytes point;
  // A text that does not parse and a point off the curve get the same message; the || skips the
  // curve check when parsing has already failed.
  if (!formats::PublicKeyFromText(text, point) || !formats::IsOnCurveVar(point)) {
    return Fail(name + " holds a public key that is not a point on velmora's curve");
  }
  // WritePublicKeyInfo writes the DER SubjectPublicKeyInfo into these 512 bytes through writer;
  // der is the part that DerWritten reports as written.
  std::uint8_t buffer[512];
  formats::DerWriter writer{buffer};
  formats::WritePublicKeyInfo(writer, point);
  const auto der = formats::DerWritten(writer);
  // --der writes the DER bytes raw, and without it the same bytes are wrapped as PEM under the
  // "PUBLIC KEY" label; both go through WriteResult, so -o and --force apply either way.
  if (options.Has("--der")) {
    return WriteResult(options, {reinterpret_cast<const char*>(der.data()), der.size()});
  }
  return WriteResult(options, formats::PemEncode("PUBLIC KEY", der));
}

}  // namespace velmora::cli
