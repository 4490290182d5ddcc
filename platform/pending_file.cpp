#include "platform/pending_file.h"

#include <cstdint>
#include <cstring>

#include "platform/system_calls.h"

namespace velmora::platform {

std::size_t LeafOffset(const char* name) {
  std::size_t offset = 0;
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
#if defined(_WIN32)
    if (name[i] == '\\' || name[i] == ':') offset = i + 1;
#endif
    if (name[i] == '/') offset = i + 1;
  }
  return offset;
}

void MakeTemporaryPrefix(const char* finalName, char (&prefix)[kTemporaryPrefixSize]) {
  // FNV-1a over the last part of the name: the temporary files of one final
  // name share the prefix, and another name's rarely do.
  std::uint32_t hash = 2166136261u;
  for (const char* c = finalName + LeafOffset(finalName); *c != '\0'; ++c) {
    hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::memcpy(prefix, ".vm", 3);
  for (int i = 0; i < 8; ++i) prefix[3 + i] = kHex[(hash >> (28 - 4 * i)) & 15];
  prefix[11] = '.';
  prefix[12] = '\0';
}

void MakeTemporaryName(const char (&prefix)[kTemporaryPrefixSize], std::uint32_t processId,
                       std::uint64_t seed, char (&name)[kTemporaryNameSize]) {
  char* at = name;
  std::memcpy(at, prefix, kTemporaryPrefixSize - 1);
  at += kTemporaryPrefixSize - 1;
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + processId % 10);
    processId /= 10;
  } while (processId != 0);
  while (count > 0) *at++ = digits[--count];
  *at++ = '.';
  // Four letters from a linear congruential step over the seed: a clash with
  // another temporary file of this process only costs a retry.
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 4; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    *at++ = kLetters[(seed >> 33) % 36];
  }
  std::memcpy(at, ".tmp", 5);
}

std::uint32_t TemporaryProcessId(const char* name) {
  std::uint32_t id = 0;
  const char* at = name + kTemporaryPrefixSize - 1;
  if (*at < '0' || *at > '9') return 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    if (id > 0xffffffffu / 10 - 1) return 0;
    id = id * 10 + static_cast<std::uint32_t>(*at - '0');
  }
  return *at == '.' ? id : 0;
}

}  // namespace velmora::platform
