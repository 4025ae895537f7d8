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

// As Stationdesk's reply parser and Phototagger's results reader take a log's body.
TEST(TextFields, AsciiLogBody) {
  using Fields = std::vector<std::string_view>;
  EXPECT_EQ(AsciiLogBodyFields("#FIXA,COM1,0;POSITION,22.5,113.25,11.5*1a2b3c4d"),
            (Fields{"POSITION", "22.5", "113.25", "11.5*1a2b3c4d"}));
  EXPECT_EQ(AsciiLogBodyFields("#LOGFILEA,COM1;open mode:AUTO*00"), (Fields{"open mode:AUTO*00"}));
  EXPECT_EQ(AsciiLogBodyFields("#X;"), (Fields{""}));
  EXPECT_TRUE(AsciiLogBodyFields("#FIXA,COM1,0 POSITION").empty());
}

}  // namespace
