#include "platform/pending_file.h"

#include <cstdint>
#include <cstring>

#include "platform/system_calls.h"

namespace velmora::platform {

namespace {

constexpr int kNameAttempts = 100;

// Six letters from a linear congruential step over the seed: enough that a
// clash with a stale temporary file is rare, and a clash only costs a retry.
void FillSuffix(char* suffix, std::uint64_t seed) {
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 6; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    suffix[i] = kLetters[(seed >> 33) % 36];
  }
}

}  // namespace

bool CreatePendingFile(const char* finalName, unsigned mode, PendingFile& file,
                       SystemError& error) {
  file = PendingFile{};
  const std::size_t length = std::strlen(finalName);
  constexpr char kPattern[] = ".XXXXXX.tmp";
  if (length + sizeof kPattern > sizeof file.temporaryName) {
    error = NameTooLongError();
    return false;
  }
  std::memcpy(file.temporaryName, finalName, length);
  std::memcpy(file.temporaryName + length, kPattern, sizeof kPattern);
  const std::uint64_t seed = TemporaryNameSeed();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    FillSuffix(file.temporaryName + length + 1, seed + static_cast<std::uint64_t>(attempt));
    switch (CreateFileExclusively(file.temporaryName, mode, file, error)) {
      case ExclusiveCreate::created:
        return true;
      case ExclusiveCreate::exists:
        continue;
      case ExclusiveCreate::failed:
        break;
    }
    break;
  }
  file = PendingFile{};
  return false;
}

}  // namespace velmora::platform
