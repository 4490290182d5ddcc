// velmora import-signature FILE [-o OUT] [--force]: a DER ECDSA-Sig-Value as a
// velmora signature file.

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/velmora/command_output.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/encoded_input.h"
#include "tools/velmora/formats/curve_parameters.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/public_arithmetic.h"
#include "tools/velmora/formats/signature_value.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kImportSignatureOptions[] = {kOutputOption, kForceOption};
constexpr std::string_view kWhat = "a DER signature (ECDSA-Sig-Value)";

// True only when 0 < value < n, with both bounds checked by CompareIntegersVar: 0 and n are
// rejected, 1 and n-1 pass.
bool InScalarRange(const formats::Integer128& value) {
  return formats::CompareIntegersVar(value, formats::Integer128{}) > 0 &&
         formats::CompareIntegersVar(value, formats::kCurve.n) < 0;
}

}  // namespace

int RunImportSignature(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "import-signature", kImportSignatureOptions, options, status)) {
    return status;
  }
  if (options.operands.size() != 1) {
    return UsageError("import-signature takes one FILE (\"-\" for standard input)",
                      "import-signature ");
  }
  const std::string& name = options.operands[0];
  static char file[kEncodedFileLimit];  // off the stack: see kEncodedFileLimit
  std::size_t size = 0;
  // The input is read whole and taken as DER only; there is no PEM unwrapping here.
  if (!ReadEncodedFile(name, file, size, status, true)) return status;
  formats::Integer128 r, s;
  std::string problem;
  const formats::Decoded decoded = formats::ReadSignatureValue(
      {reinterpret_cast<const std::uint8_t*>(file), size}, r, s, problem);
  if (decoded != formats::Decoded::ok) return FailDecoded(name, kWhat, decoded, problem);
  // No signature on this curve has r or s outside 1..n-1.
  for (const auto& [value, label] : {std::pair{&r, "r"}, std::pair{&s, "s"}}) {
    // r is checked before s, so when both are out of range only r is named; the failure is
    // reported as foreign, with the part that failed named in problem.
    if (!InScalarRange(*value)) {
      return FailDecoded(name, kWhat, formats::Decoded::foreign,
                         std::string("its ") + label + " is not in 1..n-1");
    }
  }
  // r and s become velmora's signature text, which is then framed as a signature text file for
  // WriteResult.
  char signature[VELMORA_SIGNATURE_BUFFER];
  formats::SignatureToText(r, s, signature);
  char out[kTextFileSize];
  // The header gets an empty KeyId{} because an ECDSA-Sig-Value holds only r and s and names no
  // signer.
  const std::size_t length =
      FormatTextFile(TextKind::signature, KeyId{}, {signature, kSignatureLength}, out);
  return WriteResult(options, {out, length});
}

}  // namespace velmora::cli
