/*
 * Checks that StringLength and StringLengthVar count the bytes before the first NUL, whatever the
 * bytes' values and however long the text.
 */
#include "primitives/string_length.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

TEST(StringLength, CountsBytesBeforeFirstNul) {
  for (const auto length : {StringLength, StringLengthVar}) {
    EXPECT_EQ(length(""), 0u);
    EXPECT_EQ(length("a"), 1u);
    EXPECT_EQ(length("abc\0def"), 3u);
    // Bytes at or above 0x80 count like any others, even where char is signed.
    EXPECT_EQ(length("\xff\x80\x01"), 3u);
    const std::string long_text(100000, 'x');  // no upper limit
    EXPECT_EQ(length(long_text.c_str()), 100000u);
  }
}

}  // namespace
}  // namespace velmora
