// velmora export-signature SIGFILE [-o OUT] [--force]: the signature as DER
// ECDSA-Sig-Value, as OpenSSL and other standard tools read it.

#include <cstdint>
#include <string>

#include "tools/velmora/command_output.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/signature_value.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kExportSignatureOptions[] = {kOutputOption, kForceOption};

}  // namespace

int RunExportSignature(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "export-signature", kExportSignatureOptions, options, status)) {
    return status;
  }
  if (options.operands.size() != 1) {
    return UsageError("export-signature takes one SIGFILE", "export-signature ");
  }
  const std::string& name = options.operands[0];
  char text[VELMORA_SIGNATURE_BUFFER];
  KeyId signedBy;
  if (!ReadTextFile(name, TextKind::signature, text, sizeof text, signedBy, status)) {
    return status;
  }
  formats::Integer128 r, s;
  // SignatureFromText splits the signature text into the integers r and s; a text it rejects ends
  // the command with an error that names the file.
  if (!formats::SignatureFromText(text, r, s)) return Fail(name + " does not hold a signature");
  // These 64 bytes hold the DER SEQUENCE of the two INTEGERs r and s that WriteSignatureValue
  // writes.
  std::uint8_t buffer[64];
  formats::DerWriter writer{buffer};
  formats::WriteSignatureValue(writer, r, s);
  const auto der = formats::DerWritten(writer);
  // The result is binary DER with no PEM form, so it is written as raw bytes; WriteResult sends it
  // to -o's file or to standard output.
  return WriteResult(options, {reinterpret_cast<const char*>(der.data()), der.size()});
}

}  // namespace velmora::cli
