/*
 * Reads a PEM or DER key or signature whole into the caller's buffer, from a small file or from
 * standard input, and words the failure when its contents do not decode. ReadEncodedFile sends "-"
 * down the standard-input path only when the caller allows it; otherwise it opens the name as a
 * file. Each failure path stores a status from Fail, FailWithReason or FailToOpen and returns
 * false, so the caller can return that status directly.
 */
#include "tools/velmora/encoded_input.h"

#include <cstring>

#include "platform/small_file.h"
#include "platform/standard_input.h"
#include "primitives/secure_wipe.h"
#include "tools/velmora/report.h"

namespace velmora::cli {
namespace {

std::string TooLarge(const std::string& name) {
  return name + " is larger than " + std::to_string(kEncodedFileLimit) +
         " bytes, more than any key or signature";
}

// The platform block is copied into `buffer` and then wiped before it is released. An empty input
// gives size 0 and skips the copy.
bool ReadStandardInputInto(std::span<char> buffer, std::size_t& size, int& status) {
  platform::InputBlock block;
  platform::SystemError error = 0;
  switch (platform::ReadStandardInput(buffer.size(), block, error)) {
    case platform::FileOpen::opened:
      size = block.size;
      if (size != 0) {
        std::memcpy(buffer.data(), block.bytes, size);
        SecureWipe(block.bytes, size);
      }
      platform::ReleaseStandardInput(block);
      return true;
    case platform::FileOpen::tooLarge:
      status = Fail(TooLarge("standard input"));
      return false;
    case platform::FileOpen::failed:
    case platform::FileOpen::notRegularFile:
      break;
  }
  // Both failed and notRegularFile end here and are reported with the system error.
  status = FailWithReason("cannot read standard input", error);
  return false;
}

}  // namespace

bool ReadEncodedFile(const std::string& name, std::span<char> buffer, std::size_t& size,
                     int& status, bool standardInput) {
  // Without `standardInput`, "-" is opened as an ordinary file of that name.
  if (name == "-" && standardInput) return ReadStandardInputInto(buffer, size, status);
  bool othersHaveAccess = false;
  platform::SystemError error = 0;
  const platform::FileOpen opened = platform::ReadSmallFile(
      name.c_str(), buffer.data(), buffer.size(), size, othersHaveAccess, error);
  if (opened == platform::FileOpen::opened) return true;
  status = FailToOpen(name, opened, error, TooLarge(name));
  return false;
}

int FailDecoded(const std::string& name, std::string_view what, formats::Decoded outcome,
                const std::string& problem) {
  // ok and malformed share the plain "is not WHAT" wording at the end. foreign adds "on velmora's
  // curve", and unsupported gives the problem alone.
  switch (outcome) {
    case formats::Decoded::ok:
    case formats::Decoded::malformed:
      break;
    case formats::Decoded::foreign:
      return Fail(name + " is not " + std::string(what) + " on velmora's curve: " + problem);
    case formats::Decoded::unsupported:
      return Fail(name + ": " + problem);
  }
  return Fail(name + " is not " + std::string(what) + ": " + problem);
}

}  // namespace velmora::cli
