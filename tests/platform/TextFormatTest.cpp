#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> points;
  while (!text.empty()) points.push_back(platform::TakeCodePoint(text));
  return points;
}

TEST(TakeCodePoint, DecodesWellFormedSequencesAndReplacesEachBadByte) {
  constexpr char32_t R = platform::kReplacementCharacter;
  struct Case {
    std::string text;
    std::vector<char32_t> points;
  };
  const Case cases[] = {
      {"A~", {'A', '~'}},
      {std::string("\0", 1), {0}},
      {"\xC2\x80\xDF\xBF", {0x80, 0x7FF}},            // the two-byte limits
      {"\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},  // three
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
      {"\xEE\x80\x80", {0xE000}},  // just past the surrogates
      {"\x80"
       "a",
       {R, 'a'}},                          // a stray continuation byte
      {"\xC0\xAF", {R, R}},                // overlong '/'
      {"\xE0\x9F\xBF", {R, R, R}},         // overlong, three bytes
      {"\xF0\x8F\xBF\xBF", {R, R, R, R}},  // overlong, four bytes
      {"\xED\xA0\x80", {R, R, R}},         // an encoded surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
      {"\xE2\x82", {R, R}},                // cut short at the end
      {"\xE2\x82"
       "A",
       {R, R, 'A'}},                              // cut short by an ASCII byte, which is kept
      {"\xF8\x88\x80\x80\x80", {R, R, R, R, R}},  // five-byte forms are not UTF-8
      {"\xFF\xFE", {R, R}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CodePoints(c.text), c.points) << testing::PrintToString(c.text);
}

}  // namespace
