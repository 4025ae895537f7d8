// The shipped map pages in the real web view under a virtual display: every script function is
// called with text arguments through the page-script bridge, and what the page drew is read back
// from the page.

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/TextFormat.h"
#include "stationdesk/views/CWebPage.h"
#include "stationdesk/views/WebViewScriptHost.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/TempFolder.h"

namespace {

// Loads pages into a real web view, calls their functions through CWebPage and WebViewScriptHost,
// and reads the result back with Evaluate, which goes past the bridge. Answers arrive as events,
// so tests wait for Drained() before they look at the page or at the outcomes. The order is fixed:
// check that the engine is usable, load the page, give the host to a CWebPage, then call. A test
// is skipped when the engine cannot show even a probe page.
const std::string kMapDir = std::string(ZELMOR_BIN_DIR) + "/map";

// One web view in a shown frame, with the bridge on it.
class WebViewRig {
 public:
  WebViewRig() {
    frame_ = new wxFrame(nullptr, wxID_ANY, "map test", wxDefaultPosition, wxSize(800, 600));
    // Leaving early keeps view_ and host_ null. Usable() then returns false, and the test is
    // skipped before it reaches Host().
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) return;
    view_ = wxWebView::New(frame_, wxID_ANY);
    if (!view_) return;
    // Only the page asked for counts: the engine also reports earlier loads it cancelled.
    view_->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& e) {
      if (e.GetURL() == wanted_) loaded_ = true;
    });
    view_->Bind(wxEVT_WEBVIEW_ERROR, [this](wxWebViewEvent& e) {
      if (e.GetURL() == wanted_) failed_ = e.GetString();
    });
    frame_->Show();
    host_ = std::make_unique<WebViewScriptHost>(*view_);
  }
  ~WebViewRig() {
    // The host works on the view, and the view goes with the frame, so the host has to go first.
    host_.reset();
    frame_->Destroy();
    // A top-level window is deleted when the application is next idle.
    EXPECT_TRUE(PumpUntilDeleted(frame_)) << "the map test's frame was never deleted";
  }

  // The engine is there and shows a page at all; otherwise the test is skipped.
  bool Usable() {
    if (!view_) return false;
    TempFolder folder;
    // Show() rather than Load(), because Load() records a test failure and a missing engine should
    // only skip the test.
    return Show(folder.Write("probe.html", "<html><body>probe</body></html>")) == "";
  }

  // Loads the page; empty when it loaded, else why not.
  std::string Show(const std::string& path) {
    // Both event handlers compare with this URL, so it is set and the old results are cleared
    // before the load starts.
    wanted_ = wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8(path)));
    loaded_ = false;
    failed_.clear();
    view_->LoadURL(wanted_);
    // The handlers run only while events are pumped. If neither reports in time, the text returned
    // is not empty, so the caller sees a failure.
    if (!Pump([this] { return loaded_ || !failed_.empty(); })) return "no answer";
    return failed_.utf8_string();
  }

  bool Load(const std::string& path) {
    std::string why = Show(path);
    EXPECT_EQ(why, "") << path;
    return why.empty();
  }

  // Queued calls have all come back.
  bool Drained() {
    return Pump([this] { return host_->Idle(); });
  }

  // A script's value read straight from the page, past the bridge.
  std::string Evaluate(const std::string& script) {
    wxString out;
    // No expected value in these tests equals this text, so a script that did not run shows up as
    // a mismatch.
    if (!view_->RunScript(wxString::FromUTF8(script), &out)) return "<failed>";
    return out.utf8_string();
  }

  WebViewScriptHost& Host() { return *host_; }

 private:
  wxFrame* frame_ = nullptr;
  wxWebView* view_ = nullptr;
  std::unique_ptr<WebViewScriptHost> host_;
  wxString wanted_;
  bool loaded_ = false;
  wxString failed_;
};

// A macro, not a function: GTEST_SKIP returns from the function it stands in, and that must be the
// test body.
#define REQUIRE_WEB_ENGINE(rig) \
  if (!(rig).Usable()) GTEST_SKIP() << "the web engine's process did not start"

// Each call's outcome, by its order.
struct CallLog {
  std::vector<bool> outcomes;
  // Reserves a slot holding false and returns a callback that fills it, so a call that gets no
  // answer counts as failed. The callback keeps an index because the vector may move as it grows,
  // and it keeps this, so the log must stay alive until the calls are answered.
  CWebPage::CallDone Record() {
    std::size_t index = outcomes.size();
    outcomes.push_back(false);
    return [this, index](bool ok, const std::string&) { outcomes[index] = ok; };
  }
};

// A script that fails reads as 0 here, far from the coordinates the callers expect.
double Number(WebViewRig& rig, const std::string& expression) {
  return std::atof(rig.Evaluate("String(" + expression + ")").c_str());
}

class MapPageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MapPageTest, DrawsWhatEveryFunctionIsGiven) {
  WebViewRig rig;
  REQUIRE_WEB_ENGINE(rig);
  ASSERT_TRUE(rig.Load(kMapDir + "/" + GetParam()));
  CWebPage page;
  ASSERT_TRUE(page.SetDocument(&rig.Host()));
  CallLog log;
  // The assertion covers only that the call was accepted; whether the page carried it out arrives
  // later in the log. A failure inside this lambda leaves the lambda, not the test.
  auto call = [&](const char* name, std::vector<std::string> args) {
    ASSERT_TRUE(page.CallScriptFunction(name, args, log.Record())) << name << page.LastError();
  };

  call("fitTheCurrent", {"116.397499", "39.908722"});
  ASSERT_TRUE(rig.Drained());
  EXPECT_NEAR(Number(rig, "MapPage.state().centre.lng"), 116.397499, 1e-6);
  EXPECT_NEAR(Number(rig, "MapPage.state().centre.lat"), 39.908722, 1e-6);

  call("addDot", {"116.397600000000", "39.908800000000", "1"});
  call("addDot", {"116.397700000000", "39.908900000000", "4"});
  call("addDot", {"116.397800000000", "39.909000000000", "5"});
  call("addDot2", {"116.397900000000", "39.909100000000", "2"});
  call("markSelectPoint", {"116.398000000000", "39.909200000000", "3"});
  call("markSelectPoint", {"116.398100000000", "39.909300000000", "PIC1"});
  call("finishMarkPos", {});
  call("showpic", {"116.398200000000", "39.909400000000"});
  ASSERT_TRUE(rig.Drained());
  // The page must hold numbers, not the text it was sent: "116.397600000000" comes back as
  // 116.3976. The dot from addDot2 is listed with the others, which makes four.
  EXPECT_EQ(
      rig.Evaluate("JSON.stringify(MapPage.state().dots.map(d => [d.lng, d.lat, d.quality]))"),
      "[[116.3976,39.9088,1],[116.3977,39.9089,4],[116.3978,39.909,5],[116.3979,39.9091,2]]");
  // Labels stay text, so "3" is quoted like "PIC1". Both marks are still there after
  // finishMarkPos.
  EXPECT_EQ(rig.Evaluate("JSON.stringify(MapPage.state().marks.map(m => [m.lng, m.lat, m.label]))"),
            R"([[116.398,39.9092,"3"],[116.3981,39.9093,"PIC1"]])");
  EXPECT_EQ(rig.Evaluate("String(MapPage.state().track)"), "1");
  EXPECT_EQ(rig.Evaluate("JSON.stringify(MapPage.state().picture)"),
            R"({"lng":116.3982,"lat":39.9094})");
  // The picture moves the centre: it was at 116.397499 after fitTheCurrent.
  EXPECT_NEAR(Number(rig, "MapPage.state().centre.lng"), 116.3982, 1e-6);
  // The dots take the colour of their quality's marker image, or its default without one.
  EXPECT_NE(rig.Evaluate("document.querySelector('.track-dot div').style.backgroundImage"), "");
  EXPECT_EQ(rig.Evaluate("String(document.querySelectorAll('.leaflet-control-scale').length)"),
            "1");

  // New marker images: every dot reads them from a new address.
  call("reloadDotImages", {"7"});
  ASSERT_TRUE(rig.Drained());
  EXPECT_EQ(rig.Evaluate("String(Array.from(document.querySelectorAll('.track-dot div'))"
                         ".every(d => d.style.backgroundImage.includes('.png?v=7')))"),
            "true");
  EXPECT_EQ(rig.Evaluate("String(MapPage.state().dots.length)"), "4");

  call("finishDotPos", {});
  // Marks and dots are cleared separately: the marks go here while the four dots stay. clearDot
  // below then removes the dots, the track and the picture.
  call("clearMarkPos", {});
  ASSERT_TRUE(rig.Drained());
  EXPECT_EQ(rig.Evaluate("String(MapPage.state().marks.length)"), "0");
  EXPECT_EQ(rig.Evaluate("String(MapPage.state().dots.length)"), "4");
  call("clearDot", {});
  ASSERT_TRUE(rig.Drained());
  EXPECT_EQ(rig.Evaluate("JSON.stringify([MapPage.state().dots.length, MapPage.state().track,"
                         " MapPage.state().picture])"),
            "[0,0,null]");
  // Read after the last Drained(), since an outcome stays false until its answer has come.
  for (std::size_t i = 0; i < log.outcomes.size(); ++i)
    EXPECT_TRUE(log.outcomes[i]) << "call " << i;
  EXPECT_EQ(page.LastError(), "");
}

TEST_P(MapPageTest, TextThatIsNoPositionFailsTheCallAndDrawsNothing) {
  WebViewRig rig;
  REQUIRE_WEB_ENGINE(rig);
  ASSERT_TRUE(rig.Load(kMapDir + "/" + GetParam()));
  CWebPage page;
  page.SetDocument(&rig.Host());
  CallLog log;
  page.CallScriptFunction("addDot", {"east", "39.9", "1"}, log.Record());
  // 95 is a number but exceeds the 90 degrees a latitude can have. The earlier call fails because
  // "east" is no number at all.
  page.CallScriptFunction("markSelectPoint", {"116.4", "95", "1"}, log.Record());
  ASSERT_TRUE(rig.Drained());
  EXPECT_EQ(log.outcomes, (std::vector<bool>{false, false}));
  EXPECT_EQ(
      rig.Evaluate("JSON.stringify([MapPage.state().dots.length, MapPage.state().marks.length])"),
      "[0,0]");
  EXPECT_NE(page.LastError().find("out of range"), std::string::npos) << page.LastError();
}

INSTANTIATE_TEST_SUITE_P(ShippedPages, MapPageTest,
                         ::testing::Values("googlestandard.html", "anothergoogle.html",
                                           "baidudemo.html"));

TEST(WelcomePageTest, LoadsAndOffersNoMapFunctions) {
  WebViewRig rig;
  REQUIRE_WEB_ENGINE(rig);
  ASSERT_TRUE(rig.Load(kMapDir + "/welcome.html"));
  CWebPage page;
  page.SetDocument(&rig.Host());
  CallLog log;
  page.CallScriptFunction("addDot", {"116.4", "39.9", "1"}, log.Record());
  ASSERT_TRUE(rig.Drained());
  EXPECT_EQ(log.outcomes, (std::vector<bool>{false}));
  // The start page defines no addDot, so the error is the same as for a function that does not
  // exist anywhere.
  EXPECT_EQ(page.LastError(), "JSCall Error:\nUnknown name.");
}

// Each argument as the page received it, percent-encoded so the comparison is plain ASCII.
std::string PercentEncoded(const std::string& utf8) {
  std::string out;
  // Read as unsigned, since a negative char is not valid for isalnum and would not print as two
  // hex digits.
  for (unsigned char c : utf8) {
    // The same characters that encodeURIComponent leaves alone, so both sides encode alike.
    bool plain = std::isalnum(c) || std::string_view("-_.!~*'()").find(c) != std::string_view::npos;
    out += plain ? std::string(1, static_cast<char>(c)) : platform::Format("%%%02X", c);
  }
  return out;
}

TEST(WebPageBridgeWindowTest, ArgumentsArriveWholeAndCallsInOrder) {
  WebViewRig rig;
  REQUIRE_WEB_ENGINE(rig);
  TempFolder folder;
  // The page's f() stores its encoded arguments joined by spaces and returns how many calls it has
  // had. Encoding turns spaces and "|" inside an argument into percent codes, so both can serve as
  // separators.
  std::string path = folder.Write("record.html",
                                  "<html><body><script>var calls=[];"
                                  "function f(){calls.push(Array.from(arguments)"
                                  ".map(encodeURIComponent).join(' '));return calls.length;}"
                                  "</script></body></html>");
  ASSERT_TRUE(rig.Load(path));
  CWebPage page;
  page.SetDocument(&rig.Host());
  // Texts that would end or alter a script if they were pasted between quotes as they are. The
  // empty one at the end must still arrive as an argument; it shows as a trailing space before the
  // "|".
  const std::vector<std::string> tricky = {"\");calls.push(\"injected",   "back\\slash",
                                           "line\nbreak\xE2\x80\xA8",     "</script>",
                                           "PIC\xC3\xA9\xF0\x9F\x93\xB7", ""};
  std::vector<std::string> results;
  auto keep = [&](bool ok, const std::string& result) {
    results.push_back(ok ? result : "failed");
  };
  ASSERT_TRUE(page.CallScriptFunction("f", {"a", "b", "c"}, keep));
  ASSERT_TRUE(page.CallScriptFunction("f", tricky, keep));
  // Sent without waiting in between, so the queue itself has to keep the order.
  for (int i = 0; i < 40; ++i) page.CallScriptFunction("f", {std::to_string(i)}, keep);
  ASSERT_TRUE(page.CallScriptFunction("undefinedFunction", {"x"}, keep));
  ASSERT_TRUE(rig.Drained());

  std::string expected = "a b c|";
  for (std::size_t i = 0; i < tricky.size(); ++i)
    expected += PercentEncoded(tricky[i]) + (i + 1 < tricky.size() ? " " : "|");
  for (int i = 0; i < 40; ++i) expected += std::to_string(i) + (i < 39 ? "|" : "");
  // The undefined function leaves no entry, so the expected text ends with 39.
  EXPECT_EQ(rig.Evaluate("calls.join('|')"), expected);
  // One plain call, one with the tricky texts, 40 numbered ones and the undefined one. Index 41 is
  // therefore the 42nd call, for which f() returns 42, and index 42 is the failure.
  ASSERT_EQ(results.size(), 43u);
  EXPECT_EQ(results[0], "1");
  EXPECT_EQ(results[41], "42");
  EXPECT_EQ(results[42], "failed");
  EXPECT_EQ(page.LastError(), "JSCall Error:\nUnknown name.");
}

}  // namespace
