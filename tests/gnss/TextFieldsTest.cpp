#include "stationdesk/core/gnss/TextFields.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using Fields = std::vector<std::string_view>;

TEST(TextFields, TrimAndSplit) {
  EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
  EXPECT_EQ(TrimBlanks(" \t "), "");
  EXPECT_EQ(TrimBlanks("\r\nx\r\n"), "\r\nx\r\n");  // only blanks and tabs
  EXPECT_EQ(TrimAny("\r\nx y\r\n", "\r\n"), "x y");

  EXPECT_EQ(SplitFields("a,,b", ','), (Fields{"a", "", "b"}));
  EXPECT_EQ(SplitFields(",", ','), (Fields{"", ""}));
  EXPECT_EQ(SplitFields("", ','), (Fields{""}));
  EXPECT_EQ(SplitWords("  a \tbb  c "), (Fields{"a", "bb", "c"}));
  EXPECT_EQ(SplitWords(" \t "), Fields{});

  EXPECT_TRUE(HasControlCharacter("a\rb"));
  EXPECT_TRUE(HasControlCharacter(std::string_view("a\0b", 3)));
  EXPECT_TRUE(HasControlCharacter("\x7F"));
  EXPECT_FALSE(HasControlCharacter("caf\xC3\xA9 x"));
}

}  // namespace
