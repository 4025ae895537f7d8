// The page-script bridge against a script host that records the scripts and answers them as a
// test says; the real web view runs the same calls in the map page window tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "stationdesk/views/CWebPage.h"
#include "stationdesk/views/IScriptHost.h"
#include "stationdesk/views/ScriptCall.h"
#include "tests/stationdesk/FakeScriptHost.h"

namespace {

TEST(ScriptStringLiteralTest, EscapesWhatCouldEndOrChangeTheLiteral) {
  struct Case {
    std::string text;
    std::string literal;
  };
  // The NUL case passes its length, 5, because a plain C string would stop at the NUL. Malformed
  // UTF-8 yields one U+FFFD per bad byte, so the three-byte encoded surrogate gives three. The
  // camera sign U+1F4F7 less 0x10000 is 0xF4F7, whose upper bits give D83D and lower ten bits
  // DCF7.
  const Case cases[] = {
      {"", R"("")"},
      {"116.397499000000", R"("116.397499000000")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(\)", R"("\\")"},
      {"\");alert(1);(\"", R"("\");alert(1);(\"")"},
      {"line\nbreak\r\t", R"("line\nbreak\r\t")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"</script>", R"("\u003C/script>")"},
      {"\xE2\x80\xA8", R"("\u2028")"},  // a line terminator to older engines
      {"PIC\xC3\xA9", R"("PIC\u00E9")"},
      {"\xF0\x9F\x93\xB7", R"("\uD83D\uDCF7")"},  // outside the basic plane: a surrogate pair
      {"\xFF"
       "a",
       R"("\uFFFDa")"},                             // not UTF-8
      {"\xC0\xAF", R"("\uFFFD\uFFFD")"},            // overlong '/'
      {"\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")"},  // an encoded surrogate
      {"\xE2\x80", R"("\uFFFD\uFFFD")"},            // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptStringLiteral(c.text), c.literal) << c.literal;
}

TEST(ScriptNameTest, OnlyIdentifiersAreCalled) {
  for (const char* good : {"addDot", "addDot2", "_f", "$", "fitTheCurrent"})
    EXPECT_TRUE(IsScriptName(good)) << good;
  // The trailing newline and the non-ASCII letter are refused as well, although JavaScript itself
  // would accept é in an identifier.
  for (const char* bad : {"", "2f", "a.b", "alert(1)", "a b", "f;g", "f\n", "\xC3\xA9"})
    EXPECT_FALSE(IsScriptName(bad)) << bad;
  EXPECT_FALSE(BuildScriptCall("alert(1)//", {}).has_value());
}

// A missing document and a null one give different messages, and a fresh page has an empty error.
TEST(WebPageTest, WithoutADocumentACallFailsWithCannotGetScript) {
  CWebPage page;
  EXPECT_EQ(page.LastError(), "");
  EXPECT_FALSE(page.CallScriptFunction("clearDot"));
  EXPECT_EQ(page.LastError(), "JSCall Error:\nCannot GetScript");
  EXPECT_FALSE(page.SetDocument(nullptr));
  EXPECT_EQ(page.LastError(), "JSCall Error:\nNULL pointer");

  FakeScriptHost host;
  ASSERT_TRUE(page.SetDocument(&host));
  // After the release the page must no longer reach the host, although the host object is still
  // alive.
  page.ReleaseDocument();
  EXPECT_FALSE(page.CallScriptFunction("clearDot"));
  EXPECT_TRUE(host.scripts.empty());
}

TEST(WebPageTest, ABadNameIsRefusedBeforeAnythingRuns) {
  FakeScriptHost host;
  CWebPage page;
  page.SetDocument(&host);
  // The refusal is synchronous: the call returns false and sets the error at once, with no
  // completion to wait for.
  EXPECT_FALSE(page.CallScriptFunction("clearDot();alert", {"1"}));
  EXPECT_EQ(page.LastError(), "JSCall Error:\nUnknown name.");
  EXPECT_TRUE(host.scripts.empty());
}

TEST(WebPageTest, CompletionsGiveTheOutcomeAndKeepTheLastError) {
  FakeScriptHost host;
  CWebPage page;
  page.SetDocument(&host);
  std::vector<std::string> failedNames;
  page.SetFailureHandler([&](const std::string& name) { failedNames.push_back(name); });
  struct Outcome {
    bool called = false;
    bool ok = false;
    std::string result;
  };
  Outcome outcomes[4];
  // The callback keeps a reference into outcomes, so the array has to outlive the answers given
  // below.
  auto record = [](Outcome& o) {
    return [&o](bool ok, const std::string& result) { o = {true, ok, result}; };
  };
  ASSERT_TRUE(page.CallScriptFunction("fitTheCurrent", {"116.4", "39.9"}, record(outcomes[0])));
  // True here only means the script was handed over; that the function does not exist becomes
  // known with the answer.
  ASSERT_TRUE(page.CallScriptFunction("noSuchFunction", {}, record(outcomes[1])));
  ASSERT_TRUE(page.CallScriptFunction("addDot", {"1", "2", "4"}, record(outcomes[2])));
  ASSERT_TRUE(page.CallScriptFunction("clearDot", {}, record(outcomes[3])));
  ASSERT_EQ(host.scripts.size(), 4u);
  using Call = FakeScriptHost::Call;
  EXPECT_EQ(host.Calls(), (std::vector<Call>{{"fitTheCurrent", {"116.4", "39.9"}},
                                             {"noSuchFunction", {}},
                                             {"addDot", {"1", "2", "4"}},
                                             {"clearDot", {}}}));

  // Answers go to the waiting calls in the order they were made. The text after "ok:" is the
  // result and the text after "error:" is the message, so a script that ran can still report a
  // failed call.
  host.Answer(true, "ok:null");
  host.Answer(true, "error:Unknown name.");
  host.Answer(true, "ok:{\"n\":3}");
  EXPECT_TRUE(outcomes[0].ok);
  EXPECT_FALSE(outcomes[1].ok);
  // Checked after the third call has succeeded, which shows that a success does not clear an
  // earlier error.
  EXPECT_EQ(page.LastError(), "JSCall Error:\nUnknown name.");
  EXPECT_TRUE(outcomes[2].ok);
  EXPECT_EQ(outcomes[2].result, "{\"n\":3}");

  // The engine itself could not run the script (the page went away, say).
  host.Answer(false, "Script execution failed");
  EXPECT_TRUE(outcomes[3].called);
  EXPECT_FALSE(outcomes[3].ok);
  EXPECT_EQ(page.LastError(), "JSCall Error:\nScript execution failed");
  // The failure handler gets the function's name, once per failed call and in answer order.
  EXPECT_EQ(failedNames, (std::vector<std::string>{"noSuchFunction", "clearDot"}));
}

// The host and the flag are declared outside the inner block because both are used after the page
// is destroyed.
TEST(WebPageTest, ACompletionAfterTheBridgeIsGoneIsHarmless) {
  FakeScriptHost host;
  bool called = false;
  {
    CWebPage page;
    page.SetDocument(&host);
    // FAIL returns from the function around it, which works here because the lambda returns void.
    page.SetFailureHandler([](const std::string&) { FAIL() << "bridge is gone"; });
    page.CallScriptFunction("clearDot", {}, [&](bool, const std::string&) { called = true; });
  }
  // The late answer reports an error, which would normally run the failure handler. With the page
  // gone that handler must stay silent, yet the caller's own completion still has to run, so a
  // caller waiting for it is not left hanging.
  host.Answer(true, "error:late");
  EXPECT_TRUE(called);
}

}  // namespace
