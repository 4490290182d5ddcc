/*
 * Gathers all of standard input while refusing more than a size limit. ReadStandardInput collects
 * it in one heap block that GrowInputCapacity enlarges. MapStandardInput instead streams it
 * through a fixed chunk into a spool file and then maps that file. Both first ask
 * StandardInputLongerThan, so an oversized regular file fails before any read. Both release what
 * they hold on every result but opened.
 */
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
  // Example with sizeLimit 100000, so most is 100001: capacities go 0, then 65536, then 131072
  // capped to 100001; a grow past largest reports false.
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
    // The block is full: either it reached most, meaning one byte past the limit arrived, or it
    // must grow before the next read.
    if (block.size == capacity) {
      if (capacity >= most) {
        ReleaseStandardInput(block);
        return FileOpen::tooLarge;
      }
      std::uint64_t grown = 0;
      void* larger = GrowInputCapacity(capacity, most, SIZE_MAX, grown)
                         ? std::realloc(block.bytes, static_cast<std::size_t>(grown))
                         : nullptr;
      // realloc's result goes into larger first, so on failure block.bytes still owns the old
      // memory and ReleaseStandardInput frees it.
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

FileOpen MapStandardInput(std::uint64_t sizeLimit, MappedFile& file, bool& spoolFailed,
                          SystemError& error) {
  file = MappedFile{};
  spoolFailed = false;
  if (StandardInputLongerThan(sizeLimit)) return FileOpen::tooLarge;
  // Static, not on the stack: the programs keep theirs small.
  static char chunk[64 * 1024];
  std::uint64_t size = 0;
  bool spooling = false;  // made with the first bytes: an empty input needs no file
  for (;;) {
    std::size_t got = 0;
    switch (ReadSomeStandardInput(chunk, sizeof chunk, got, error)) {
      case InputRead::bytes:
        size += got;
        if (size > sizeLimit) {
          UnmapFile(file);
          return FileOpen::tooLarge;
        }
        // The spool file is made only when the first bytes arrive; spoolFailed marks a failure to
        // create or write it, not a failed read.
        if ((!spooling && !(spooling = CreateSpoolFile(file, error))) ||
            !AppendToSpoolFile(file, chunk, got, error)) {
          spoolFailed = true;
          break;
        }
        continue;
      case InputRead::end:
        if (MapSpoolFile(file, size, error)) return FileOpen::opened;
        break;
      case InputRead::failed:
        break;
    }
    UnmapFile(file);
    return FileOpen::failed;
  }
}

}  // namespace velmora::platform
