/*
 * Checks how a reply script is built and searched. Rules reach it through Add, through Parse on a
 * text form, or through LoadFile; Find then picks the rule for a received command and ReplyBytes
 * turns that rule into the bytes to send. Parse and LoadFile report through a returned string that
 * is empty on success, so the tests compare the exact error text.
 */
#include "tools/simulator/ReplyScript.h"

#include <gtest/gtest.h>

using simulator::ReplyRule;
using simulator::ReplyScript;

TEST(ReplyScript, FindsTheRuleWithTheMostMatchingWords) {
  ReplyScript script;
  script.Add({"log", {"any log"}, {}, {}});
  script.Add({"log versiona", {"version"}, {}, {}});
  // Upper case here, lower case in the commands below, so case must be ignored on the rule's side
  // too.
  script.Add({"LOG BESTPOSA ONTIME", {"bestpos"}, {}, {}});
  struct Case {
    const char* command;
    const char* reply;  // nullptr: no rule
  };
  const Case cases[] = {
      {"log versiona", "version"},
      {"LOG   VersionA", "version"},         // case and blanks do not count
      {"log bestposa ontime 1", "bestpos"},  // first words
      {"log bestposa", "any log"},           // a longer rule needs all its words
      {"log versionab", "any log"},          // words, not letters
      {"logversiona", nullptr},
      {"unlog gpgga", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const ReplyRule* rule = script.Find(c.command);
    if (!c.reply) {
      EXPECT_EQ(rule, nullptr) << c.command;
    } else {
      // The assertion ends the test on null, before the next line dereferences the rule.
      ASSERT_NE(rule, nullptr) << c.command;
      EXPECT_EQ(rule->lines.at(0), c.reply) << c.command;
    }
  }
}

TEST(ReplyScript, ParsesTheTextForm) {
  ReplyScript script;
  // Mixes both line endings, an indented directive and a comment, none of which may change the
  // result.
  ASSERT_EQ(script.Parse("# a receiver\r\n"
                         "command log versiona\r\n"
                         "  delay 40\n"
                         "line #VERSIONA,COM1,0;\"X1\"*00000000\n"
                         "line\n"
                         "hex AA 44 12 0a ff\n"
                         "command reset\n"),
            "");
  const ReplyRule* rule = script.Find("log versiona");
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->delay, std::chrono::milliseconds(40));
  // Each "line" gains CR LF, so the bare "line" gives an empty one, while the hex bytes follow
  // with no line end.
  EXPECT_EQ(ReplyScript::ReplyBytes(*rule),
            std::string("#VERSIONA,COM1,0;\"X1\"*00000000\r\n\r\n\xAA\x44\x12\x0A\xFF"));
  ASSERT_NE(script.Find("reset"), nullptr);
  // A command with no directives after it is still a rule, one that sends nothing.
  EXPECT_EQ(ReplyScript::ReplyBytes(*script.Find("reset")), "");
}

TEST(ReplyScript, ReportsTheFaultyLineAndKeepsNothingOfABadText) {
  const std::pair<const char*, const char*> cases[] = {
      {"line orphan\n", "line 1: \"line\" before the first command"},
      {"command x\nhex AA4\n", "line 2: bad hex bytes"},
      {"command x\nhex ZZ\n", "line 2: bad hex bytes"},
      {"command x\n\ndelay -5\n", "line 3: bad delay"},
      {"command x\ndelay 5ms\n", "line 2: bad delay"},
      {"command x\nreply y\n", "line 2: unknown directive \"reply\""},
      {"command   \n", "line 1: command without words"},
  };
  for (const auto& [text, error] : cases) {
    ReplyScript script;
    EXPECT_EQ(script.Parse(text), error) << text;
    // In most of these texts "command x" parsed well before the fault, yet that rule must not stay
    // behind either.
    EXPECT_TRUE(script.Empty()) << text;
  }
}

TEST(ReplyScript, NamesTheFileThatCannotBeRead) {
  ReplyScript script;
  EXPECT_EQ(script.LoadFile("/nonexistent/replies.txt"), "/nonexistent/replies.txt: cannot open");
}

TEST(ReplyScript, TheDemoScriptLoads) {
  ReplyScript script;
  EXPECT_EQ(script.LoadFile(ZELMOR_FIXTURES "/../../tools/simulator/demo-replies.txt"), "");
  EXPECT_NE(script.Find("log versiona"), nullptr);
}
