#include "platform/standard_input.h"

#include <cstdint>
#include <cstdlib>

#include "platform/system_calls.h"

namespace velmora::platform {

namespace {

constexpr std::uint64_t kFirstChunk = 64 * 1024;

}  // namespace

bool GrowInputCapacity(std::uint64_t capacity, std::uint64_t most, std::uint64_t largest,
                       std::uint64_t& grown) {
  const std::uint64_t wanted = capacity == 0 ? kFirstChunk : 2 * capacity;
  grown = wanted < most ? wanted : most;
  return grown <= largest;
}

FileOpen ReadStandardInput(std::uint64_t sizeLimit, InputBlock& block, SystemError& error) {
  block = InputBlock{};
  if (StandardInputLongerThan(sizeLimit)) return FileOpen::tooLarge;
  // The block grows to at most one byte over the limit: that byte says "too large".
  const std::uint64_t most = sizeLimit + 1;
  std::size_t capacity = 0;
  for (;;) {
    if (block.size == capacity) {
      if (capacity >= most) {
        ReleaseStandardInput(block);
        return FileOpen::tooLarge;
      }
      std::uint64_t grown = 0;
      void* larger = GrowInputCapacity(capacity, most, SIZE_MAX, grown)
                         ? std::realloc(block.bytes, static_cast<std::size_t>(grown))
                         : nullptr;
      if (larger == nullptr) {
        error = OutOfMemoryError();
        ReleaseStandardInput(block);
        return FileOpen::failed;
      }
      block.bytes = static_cast<char*>(larger);
      capacity = static_cast<std::size_t>(grown);
    }
    std::size_t got = 0;
    switch (ReadSomeStandardInput(block.bytes + block.size, capacity - block.size, got, error)) {
      case InputRead::bytes:
        block.size += got;
        continue;
      case InputRead::end:
        return FileOpen::opened;
      case InputRead::failed:
        break;
    }
    ReleaseStandardInput(block);
    return FileOpen::failed;
  }
}

void ReleaseStandardInput(InputBlock& block) {
  std::free(block.bytes);
  block = InputBlock{};
}

}  // namespace velmora::platform
