/*
 * Checks that CReplyMatcher finds patterns in receiver output however the bytes are split into
 * runs. Feed hands each run to ReplyMatcherCallback, the way serial data arrives, and the tests
 * then read the results. Patterns are numbered from 1 in the order they were added: ResultA keeps
 * the first match among the verdicts, ResultB the latest match among the progress tokens. When the
 * version record's pattern matches, its body is collected as well.
 */
#include "flashloader/BootLoaderProtocol.h"
#include "flashloader/CReplyMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flashloader;

namespace {

void Feed(CReplyMatcher& matcher, const std::vector<std::string>& runs) {
  for (const auto& run : runs)
    ReplyMatcherCallback(&matcher, reinterpret_cast<const uint8_t*>(run.data()), run.size());
}

// The order of kVerdictTokens fixes the numbers that the cases below expect: ##** is 1, #*#@1 to
// #*#@3 are 2 to 4, and the progress tokens from #*#!00: to #*#!80: are 5 to 9.
void AddVerdictTokens(CReplyMatcher& matcher) {
  matcher.Reset();
  for (auto token : kVerdictTokens) matcher.AddPattern(token);
}

}  // namespace

// The runs to feed in order, and the expected ResultA and ResultB; 0 means no match.
struct TokenCase {
  std::vector<std::string> runs;
  int a;
  int b;
};

// GoogleTest calls this to print a failing case. The brackets show where one run ends and the next
// begins.
void PrintTo(const TokenCase& c, std::ostream* os) {
  for (const auto& run : c.runs) *os << '[' << run << ']';
}

class ReplyMatcherTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ReplyMatcherTokens, FindsTokensWhateverTheRunSizes) {
  const auto& c = GetParam();
  CReplyMatcher matcher;
  AddVerdictTokens(matcher);
  matcher.ClearResultB();
  Feed(matcher, c.runs);
  EXPECT_EQ(matcher.ResultA(), c.a);
  EXPECT_EQ(matcher.ResultB(), c.b);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ReplyMatcherTokens,
    ::testing::Values(TokenCase{{"##**"}, 1, 0}, TokenCase{{"#", "#*", "*"}, 1, 0},
                      // A restart after a near miss must not lose the token.
                      TokenCase{{"###**"}, 1, 0}, TokenCase{{"#*#*#@1"}, 2, 0},
                      TokenCase{{"xx#*#@", "2\r\n"}, 3, 0}, TokenCase{{"#*#@3"}, 4, 0},
                      TokenCase{{"#*#!6", "0:"}, 0, 8},
                      // B holds the later of two progress tokens.
                      TokenCase{{"#*#!20:#*#!40:"}, 0, 7}, TokenCase{{"#*#!80:", "##", "**"}, 1, 9},
                      TokenCase{{"#*#!00:#*#!00:"}, 0, 5}, TokenCase{{"##*", "x*"}, 0, 0}));

TEST(ReplyMatcher, ProgressTokenMatchesAgainAfterBWasCleared) {
  CReplyMatcher matcher;
  AddVerdictTokens(matcher);
  Feed(matcher, {"#*#!20:"});
  EXPECT_EQ(matcher.ResultB(), 6);
  matcher.ClearResultB();
  Feed(matcher, {"#*#!20:"});
  EXPECT_EQ(matcher.ResultB(), 6);
}

TEST(ReplyMatcher, FirstVerdictStaysUntilReset) {
  CReplyMatcher matcher;
  AddVerdictTokens(matcher);
  // Both verdicts arrive in one run; the later ##** must not replace number 2.
  Feed(matcher, {"#*#@1 ##**"});
  EXPECT_EQ(matcher.ResultA(), 2);
  matcher.Reset();
  EXPECT_EQ(matcher.ResultA(), 0);
  matcher.AddPattern("##**");
  Feed(matcher, {"##**"});
  EXPECT_EQ(matcher.ResultA(), 1);
}

TEST(ReplyMatcher, CapturesVersionBodyAcrossRuns) {
  const std::string record =
      "#VERSIONA,COM1,0,55.0,FINESTEERING,2120,1.000,0,0,0;1,KR360,K7VN4P8,11110009,20161122,"
      "20161123,3.1,Jan 20 2017,17:09:45*d43e3f2a\r\n";
  const std::string body = "1,KR360,K7VN4P8,11110009,20161122,20161123,3.1,Jan 20 2017,17:09:45";
  // Runs of 10 end exactly after "#VERSIONA,", runs of 5 cut the pattern in two, and runs of 1
  // deliver every byte alone.
  for (size_t split : {size_t{1}, size_t{5}, size_t{10}, size_t{60}, record.size()}) {
    CReplyMatcher matcher;
    matcher.Reset();
    matcher.AddPattern("#VERSIONA,");
    std::vector<std::string> runs;
    for (size_t i = 0; i < record.size(); i += split) runs.push_back(record.substr(i, split));
    // The echoed command lacks the leading # and the comma, so it must not start a capture.
    Feed(matcher, {"log versiona\r\nInput: - log versiona\r\n"});
    EXPECT_EQ(matcher.VersionBody(), "");
    Feed(matcher, runs);
    EXPECT_EQ(matcher.ResultA(), 1) << split;
    EXPECT_EQ(matcher.VersionBody(), body) << split;
  }
}

TEST(ReplyMatcher, VersionIsHandedOverOnlyWhenComplete) {
  CReplyMatcher matcher;
  matcher.AddPattern("#versiona,");  // known as the version record whatever its case
  Feed(matcher, {"#versiona,x;1,2,3,4,5,6,"});
  // The match is reported as soon as the pattern is complete, while the body stays empty until its
  // end has arrived. A caller therefore has to wait for the body, not for ResultA.
  EXPECT_EQ(matcher.ResultA(), 1);
  EXPECT_EQ(matcher.VersionBody(), "");
  Feed(matcher, {"3.0*00\r\n"});
  EXPECT_EQ(matcher.VersionBody(), "1,2,3,4,5,6,3.0");
}

TEST(ReplyMatcher, LongVersionBodyIsCutAt254) {
  CReplyMatcher matcher;
  matcher.AddPattern("#VERSIONA,");
  // 300 characters stand between the semicolon and the asterisk; the first 254 are kept and the
  // rest dropped.
  Feed(matcher, {"#VERSIONA,h;" + std::string(300, 'v') + "*0\r\n"});
  EXPECT_EQ(matcher.VersionBody(), std::string(254, 'v'));
}

TEST(ReplyMatcher, PatternLimits) {
  CReplyMatcher matcher;
  // The semicolon keeps a short pattern such as p3; from matching inside p31;.
  for (int i = 0; i < 40; ++i) matcher.AddPattern("p" + std::to_string(i) + ";");
  Feed(matcher, {"p31;p33;"});  // the 32nd pattern was stored, the 34th was not
  // Had p33; been stored, the later match would have left 34 here.
  EXPECT_EQ(matcher.ResultB(), 32);
}
