// The map view in Stationdesk's main window with the real web view under a virtual display:
// the start page, the map choices, a page that cannot load, and the positions of a replay
// reaching the page.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/webview.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "stationdesk/config/CBaseNetwork.h"
#include "stationdesk/core/ReceiverState.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/COutputList.h"
#include "stationdesk/core/app/COutputWnd.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/views/CtestView.h"
#include "stationdesk/views/MapFolder.h"
#include "stationdesk/views/WebViewScriptHost.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/TempFolder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kBinDir = ZELMOR_BIN_DIR;
const std::string kFixtures = ZELMOR_FIXTURES;

class MapViewWindowTest : public ::testing::Test {
 protected:
  MapViewWindowTest() {
    ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
    session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), kBinDir,
                                                   platform::DataFolder());
    frame = new CMainFrame(*session);
    frame->Show();
    view = &frame->MapView();
  }

  ~MapViewWindowTest() override { CloseAndDelete(*frame); }

  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, WxId(id));
    frame->GetEventHandler()->ProcessEvent(event);
  }

  // The page the view asked for has loaded (or failed: then the view is back on no map).
  bool Settled() {
    return Pump([&] { return view->Document().pageLoaded || view->Kind() == MapNone; });
  }

  // The start page shows at all; otherwise the engine's process did not start.
  bool EngineUsable() {
    return view->WebView() && Pump([&] { return view->Document().pageLoaded; }, 30s);
  }

  std::string Evaluate(const std::string& script) {
    wxString out;
    if (!view->WebView()->RunScript(wxString::FromUTF8(script), &out)) return "<failed>";
    return out.utf8_string();
  }

  int PageDots() { return std::atoi(Evaluate("String(MapPage.state().dots.length)").c_str()); }

  std::vector<std::string> Lines(OutputTab tab) {
    return frame->OutputPane().List(tab).Store().Lines();
  }

  bool Drained() {
    return Pump([&] { return view->ScriptHost()->Idle(); });
  }

  TempFolder temp;
  platform::DialogScript dialogs;
  std::unique_ptr<StationdeskSession> session;
  CMainFrame* frame = nullptr;
  CtestView* view = nullptr;
};

#define REQUIRE_WEB_ENGINE() \
  if (!EngineUsable()) GTEST_SKIP() << "the web engine's process did not start"

TEST_F(MapViewWindowTest, TheStartPageComesFromTheFilledMapFolder) {
  REQUIRE_WEB_ENGINE();
  EXPECT_TRUE(session->mapFolderFill.ok) << session->mapFolderFill.error;
  EXPECT_EQ(session->mapFolder, MapFolder());
  for (const char* file : {"welcome.html", "googlestandard.html", "anothergoogle.html",
                           "baidudemo.html", "tiles.js", "leaflet/leaflet.js"})
    EXPECT_TRUE(fs::is_regular_file(fs::path(MapFolder()) / file)) << file;
  EXPECT_TRUE(
      view->PageUrl().StartsWith("file://" + wxString::FromUTF8(MapFolder()) + "/welcome.html"))
      << view->PageUrl();
  EXPECT_EQ(view->Document().kind, MapNone);

  // On the start page marks cannot be cleared and positions only reach the Track Info tab.
  EXPECT_EQ(view->OnMapClearMarks(), -1);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Please load map.");
  MapTrackData fix;
  fix.latitude = 34.44010833;
  fix.longitude = 132.41478217;
  fix.height = 203.7;
  view->OnPositionUpdate(fix);
  ASSERT_TRUE(Pump([&] { return !Lines(TabTrackInfo).empty(); }));
  EXPECT_EQ(Lines(TabTrackInfo).back(), "34.440108330000 132.414782170000 203.700");
  EXPECT_TRUE(view->Document().track.empty());
}

TEST_F(MapViewWindowTest, AChoiceWhileAMapLoadsIsRefusedAndTheMenuFollowsTheChoice) {
  REQUIRE_WEB_ENGINE();
  Command(ID_GOOGLE_MAP);
  Command(ID_GOOGLE_MAP);
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Loading..., Please try again after some time.");
  ASSERT_TRUE(Settled());
  EXPECT_EQ(view->Document().kind, MapGoogle);
  EXPECT_TRUE(view->PageUrl().Contains("/googlestandard.html")) << view->PageUrl();
  EXPECT_TRUE(view->GoogleChecked());
  EXPECT_FALSE(view->BaiduChecked());

  session->mapSettings.chinaDomain = true;
  Command(ID_GOOGLE_MAP);
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(view->PageUrl().Contains("/anothergoogle.html")) << view->PageUrl();
  Command(ID_BAIDU_MAP);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(view->Document().kind, MapBaidu);
  EXPECT_TRUE(view->BaiduChecked());
  EXPECT_FALSE(view->GoogleChecked());
  EXPECT_EQ(dialogs.Boxes().size(), 1u);
}

TEST_F(MapViewWindowTest, APageThatCannotLoadEndsTheLoading) {
  REQUIRE_WEB_ENGINE();
  fs::remove(fs::path(MapFolder()) / "googlestandard.html");
  Command(ID_GOOGLE_MAP);
  ASSERT_TRUE(Pump([&] { return view->Kind() == MapNone; }));
  EXPECT_FALSE(view->Document().pageLoaded);
  EXPECT_FALSE(view->Document().page.HasDocument());
  EXPECT_FALSE(view->GoogleChecked());
  ASSERT_TRUE(Pump([&] {
    for (const std::string& line : Lines(TabLog))
      if (line.find("googlestandard.html not loaded") != std::string::npos) return true;
    return false;
  }));
  // The next choice is taken at once.
  Command(ID_BAIDU_MAP);
  ASSERT_TRUE(Settled());
  EXPECT_TRUE(view->Document().pageLoaded);
  EXPECT_EQ(view->Document().kind, MapBaidu) << testing::PrintToString(Lines(TabLog));
  EXPECT_TRUE(dialogs.Boxes().empty());
}

TEST_F(MapViewWindowTest, ReplayedPositionsReachThePageAndEraseClearsThem) {
  REQUIRE_WEB_ENGINE();
  Command(ID_GOOGLE_MAP);
  ASSERT_TRUE(Settled());
  ASSERT_EQ(view->Document().kind, MapGoogle);
  session->links.replay.speed = 14400;  // no pauses
  session->StartDataThread();
  session->links.SetChosenReplayPath(kFixtures + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log");
  session->links.replayConnectRequest.Set();
  // 29 fixes, of which the receiver repeated a few in place. Each fix comes with about 35 lines
  // sent through the window thread, so on a busy machine the replay takes its time.
  ASSERT_TRUE(PumpUntilCount([&] { return Lines(TabTrackInfo).size(); }, 29))
      << Lines(TabTrackInfo).size() << " fixes";
  ASSERT_TRUE(Drained());
  std::size_t points = view->Document().track.size();
  EXPECT_GE(points, 20u);
  EXPECT_EQ(PageDots(), static_cast<int>(points) - 1);

  // Recorded in New Zealand: outside the China region, so no offset (GCJ02OPT "0").
  const MapTrackData& first = view->Document().track.front();
  EXPECT_NEAR(first.latitude, -45.8775672, 1e-6);
  EXPECT_NEAR(first.longitude, 170.5001113, 1e-6);
  EXPECT_NEAR(std::atof(Evaluate("String(MapPage.state().centre.lat)").c_str()), first.latitude,
              1e-5);
  EXPECT_NEAR(std::atof(Evaluate("String(MapPage.state().centre.lng)").c_str()), first.longitude,
              1e-5);
  EXPECT_EQ(Evaluate("String(MapPage.state().dots[0].quality)"), "1");

  session->links.OnStop();
  Command(ID_ERASE_TRAJECTORY);
  // The erase reaches the map view as a posted message.
  ASSERT_TRUE(Pump([&] { return view->Document().track.empty(); }));
  ASSERT_TRUE(Drained());
  EXPECT_EQ(PageDots(), 0);
}

TEST_F(MapViewWindowTest, MarkInMapShowsTheTickedStoredBasesOnTheMap) {
  REQUIRE_WEB_ENGINE();
  CBaseNetwork& list = frame->BaseNetwork();
  // Outside the China region, so the page gets the positions unchanged.
  const FixedPositionEntry entries[] = {{1, "-45.8775672", "170.5001113", "10"},
                                        {2, "51.4779", "-0.0015", "11"},
                                        {3, "48.85", "2.35", "12"},
                                        {4, "abc", "2.35", "13"},
                                        {5, "8999.0", "2.35", "14"}};
  for (const FixedPositionEntry& entry : entries) list.OnFixPosEntry(entry);
  auto tick = [&](std::set<std::string> ids) {
    for (long row = 0; row < list.List().GetItemCount(); ++row)
      list.List().CheckItem(row, ids.count(list.List().GetItemText(row, 3).utf8_string()) != 0);
  };
  tick({"1", "2"});
  auto markInMap = [&] {
    wxCommandEvent click(wxEVT_BUTTON, 1131);
    list.GetEventHandler()->ProcessEvent(click);
  };
  auto marks = [&] {
    EXPECT_TRUE(Drained());
    return Evaluate(
        "JSON.stringify(MapPage.state().marks.map(function (m) {"
        " return [m.label, m.lat.toFixed(7), m.lng.toFixed(7)]; }))");
  };

  // On the start page the map view refuses with its own message and nothing is marked.
  markInMap();
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Please load map.");

  Command(ID_GOOGLE_MAP);
  ASSERT_TRUE(Settled());
  markInMap();
  EXPECT_EQ(marks(), R"([["1","-45.8775672","170.5001113"],["2","51.4779000","-0.0015000"]])");
  // A receiver's text that is no place marks nothing, never a base at 0 degrees.
  tick({"3", "4", "5"});
  markInMap();
  EXPECT_EQ(marks(), R"([["3","48.8500000","2.3500000"]])");
  EXPECT_EQ(dialogs.Boxes().size(), 1u);

  // No ticked row: the old marks are cleared first, then the user is told.
  tick({});
  markInMap();
  EXPECT_EQ(marks(), "[]");
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(dialogs.Boxes()[1].text, "No basestaion is selected, please select items.");
}

}  // namespace
