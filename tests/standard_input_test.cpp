// Standard input read whole: how the block grows (with the largest block a
// 32-bit process can hold, where a size of 2^32 must not wrap to 0), and the
// reader on a pipe across several growths; and standard input spooled to a
// temporary file and mapped, across several chunks.
#include "platform/standard_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

namespace velmora::platform {
namespace {

constexpr std::uint64_t k64 = UINT64_MAX;
constexpr std::uint64_t k32 = UINT32_MAX;           // SIZE_MAX of a 32-bit process
constexpr std::uint64_t kMessageMost = 4294967296;  // velmora's limit, 2^32 - 1, plus one byte

TEST(StandardInput, GrowthStepsStayWithinOneBlock) {
  struct Case {
    std::uint64_t capacity;
    std::uint64_t most;
    std::uint64_t largest;
    bool fits;
    std::uint64_t grown;
  };
  const Case cases[] = {
      {0, kMessageMost, k64, true, 65536},
      {65536, kMessageMost, k64, true, 131072},
      {0, 100, k64, true, 100},  // never past the limit's one extra byte
      {65536, 100000, k64, true, 100000},
      {1u << 31, kMessageMost, k64, true, kMessageMost},
      {1u << 30, kMessageMost, k32, true, 1u << 31},
      {1u << 31, kMessageMost, k32, false, kMessageMost},  // 2^32 bytes do not fit in 32 bits
      {3u << 30, kMessageMost, k32, false, kMessageMost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "capacity " << c.capacity << ", most " << c.most << ", largest " << c.largest);
    std::uint64_t grown = 0;
    EXPECT_EQ(GrowInputCapacity(c.capacity, c.most, c.largest, grown), c.fits);
    EXPECT_EQ(grown, c.grown);
  }
}

// Runs `reader` (ReadStandardInput, MapStandardInput) while another thread
// writes `text` into a pipe at standard input.
template <typename Reader>
FileOpen ThroughPipe(const std::string& text, Reader reader) {
  std::signal(SIGPIPE, SIG_IGN);  // a writer cut short sees EPIPE instead
  int channel[2];
  EXPECT_EQ(pipe(channel), 0);
  const int savedInput = dup(STDIN_FILENO);
  dup2(channel[0], STDIN_FILENO);
  close(channel[0]);
  std::thread writer([&] {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t written = write(channel[1], text.data() + done, text.size() - done);
      if (written <= 0) break;  // the reader stopped early: the input is too large
      done += static_cast<std::size_t>(written);
    }
    close(channel[1]);
  });
  const FileOpen result = reader();
  dup2(savedInput, STDIN_FILENO);  // closes the pipe's read end: a blocked writer stops
  close(savedInput);
  writer.join();
  return result;
}

FileOpen ReadThroughPipe(const std::string& text, std::uint64_t limit, std::string& read) {
  return ThroughPipe(text, [&] {
    InputBlock block;
    SystemError error = 0;
    const FileOpen result = ReadStandardInput(limit, block, error);
    read.assign(block.bytes != nullptr ? block.bytes : "", block.size);
    ReleaseStandardInput(block);
    return result;
  });
}

FileOpen MapThroughPipe(const std::string& text, std::uint64_t limit, std::string& read) {
  return ThroughPipe(text, [&] {
    MappedFile file;
    bool spoolFailed = false;
    SystemError error = 0;
    const FileOpen result = MapStandardInput(limit, file, spoolFailed, error);
    EXPECT_FALSE(spoolFailed);
    read.assign(file.text != nullptr ? file.text : "", file.size);
    UnmapFile(file);
    return result;
  });
}

TEST(StandardInput, ReadsAPipeToItsEndOrRefusesItPastTheLimit) {
  std::string text(300000, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + i / 251);
  struct Case {
    std::size_t size;
    std::uint64_t limit;
    FileOpen result;
  };
  const Case cases[] = {
      {0, 100, FileOpen::opened},
      {300000, 300000, FileOpen::opened},  // five growths, the last to the limit's extra byte
      {300000, 1u << 20, FileOpen::opened},
      {65536, 65536, FileOpen::opened},  // exactly the first block
      {300000, 299999, FileOpen::tooLarge},
      {65537, 65536, FileOpen::tooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, limit " << c.limit);
    const std::string sent = text.substr(0, c.size);
    const std::string expected = c.result == FileOpen::opened ? sent : std::string();
    std::string read;
    EXPECT_EQ(ReadThroughPipe(sent, c.limit, read), c.result);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(MapThroughPipe(sent, c.limit, read), c.result);
    EXPECT_EQ(read, expected);
  }
}

TEST(StandardInput, SpoolingSaysWhenItCannotMakeItsFile) {
  const char* saved = std::getenv("TMPDIR");
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("TMPDIR", "/nonexistent/velmora", 1);
  bool spoolFailed = false;
  const FileOpen result = ThroughPipe("some bytes", [&] {
    MappedFile file;
    SystemError error = 0;
    return MapStandardInput(100, file, spoolFailed, error);
  });
  if (saved != nullptr) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(result, FileOpen::failed);
  EXPECT_TRUE(spoolFailed);
}

}  // namespace
}  // namespace velmora::platform
