// velmora import-public FILE [-o OUT] [--force]: a SubjectPublicKeyInfo (PEM
// or DER) on velmora's curve as a velmora public key file.

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/velmora/command_output.h"
#include "tools/velmora/commands.h"
#include "tools/velmora/encoded_input.h"
#include "tools/velmora/formats/key_texts.h"
#include "tools/velmora/formats/pem.h"
#include "tools/velmora/formats/public_key_info.h"
#include "tools/velmora/key_files.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

constexpr OptionSpec kImportPublicOptions[] = {kOutputOption, kForceOption};
constexpr std::string_view kWhat = "a public key (SubjectPublicKeyInfo, PEM or DER)";

}  // namespace

int RunImportPublic(const Arguments& arguments) {
  Options options;
  int status = kFailure;
  if (!ParseOptions(arguments, "import-public", kImportPublicOptions, options, status)) {
    return status;
  }
  if (options.operands.size() != 1) {
    return UsageError("import-public takes one FILE (\"-\" for standard input)", "import-public ");
  }
  const std::string& name = options.operands[0];
  static char file[kEncodedFileLimit];  // off the stack: see kEncodedFileLimit
  std::size_t size = 0;
  if (!ReadEncodedFile(name, file, size, status, true)) return status;

  // Also static and sized like the file buffer; it receives the DER when the input is PEM.
  static std::uint8_t der[kEncodedFileLimit];
  // encoded starts as the file's raw bytes, read as DER; only PEM input replaces it with the
  // decoded bytes below.
  std::span<const std::uint8_t> encoded(reinterpret_cast<const std::uint8_t*>(file), size);
  std::string problem;
  const std::string_view text(file, size);
  if (formats::LooksLikePem(text)) {
    // "PUBLIC KEY" is the only label offered to PemDecode, so PEM of another kind fails there.
    constexpr std::string_view kLabels[] = {"PUBLIC KEY"};
    std::string_view label;
    std::size_t length = 0;
    const formats::Decoded pem = formats::PemDecode(text, kLabels, der, length, label, problem);
    if (pem != formats::Decoded::ok) return FailDecoded(name, kWhat, pem, problem);
    encoded = {der, length};
  }
  formats::PointBytes point;
  // ReadPublicKeyInfo parses the SubjectPublicKeyInfo into the point; any failure is reported with
  // kWhat and problem under the file's name.
  const formats::Decoded decoded = formats::ReadPublicKeyInfo(encoded, point, problem);
  if (decoded != formats::Decoded::ok) return FailDecoded(name, kWhat, decoded, problem);

  // The point becomes velmora's public key text, and the header's key id is computed from that
  // same text, as keygen computes its own.
  char key[VELMORA_PUBLIC_KEY_BUFFER];
  formats::PublicKeyToText(point, key);
  char out[kTextFileSize];
  const std::size_t length = FormatTextFile(TextKind::publicKey, KeyIdOf({key, kPublicKeyLength}),
                                            {key, kPublicKeyLength}, out);
  // WriteResult applies -o and --force; without -o the file is printed on standard output.
  return WriteResult(options, {out, length});
}

}  // namespace velmora::cli
