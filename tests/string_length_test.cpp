#include "primitives/string_length.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(StringLength, CountsBytesBeforeFirstNul) {
  EXPECT_EQ(StringLength(""), 0u);
  EXPECT_EQ(StringLength("a"), 1u);
  EXPECT_EQ(StringLength("abc\0def"), 3u);
  const std::string long_text(100000, 'x');  // no upper limit
  EXPECT_EQ(StringLength(long_text.c_str()), 100000u);
}

}  // namespace
}  // namespace velmora
