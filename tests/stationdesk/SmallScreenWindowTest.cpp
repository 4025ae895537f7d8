// Stationdesk's main window on a screen of 1280x800 pixels (the test runs on a display of that
// size): the window, every pane, the status bar and the menu bar in view, a layout stored on a
// bigger screen brought back onto this one, the windows of the Tools menu opening over the
// map, clear of the menu bar and the toolbar; the menus' letters, each once and typed as a person
// does, and the status bar's panes, which no help text takes.

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/regex.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/views/CPagePosition.h"
#include "stationdesk/views/CtestView.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/SaveScreenshot.h"
#include "tests/common/TempFolder.h"

namespace {

const wxSize kScreen(1280, 800);

std::string Text(const wxRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

class SmallScreenWindowTest : public ::testing::Test {
 protected:
  SmallScreenWindowTest() {
    ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
  }
  ~SmallScreenWindowTest() override {
    if (frame) CloseFrame();
  }

  void Start() {
    session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), ZELMOR_BIN_DIR,
                                                   platform::DataFolder());
    frame = new CMainFrame(*session);
    frame->Show();
    ASSERT_TRUE(Pump([&] { return frame->IsShownOnScreen(); }));
    // Laid out once the toolkit has given the frame its size.
    ASSERT_TRUE(Pump([&] { return frame->MapView().GetScreenPosition().y > 0; }));
  }

  void CloseFrame() {
    CloseAndDelete(*frame);
    frame = nullptr;
    session.reset();
  }

  static wxRect Screen() { return wxDisplay(0u).GetClientArea(); }

  // The frame, its bars and every pane shown wholly on the screen, each pane at least its
  // minimum size, the map with room left.
  void ExpectAllInView() {
    ASSERT_EQ(wxDisplay(0u).GetGeometry().GetSize(), kScreen) << "the test needs its screen";
    const wxRect screen = Screen();
    EXPECT_TRUE(screen.Contains(frame->GetScreenRect())) << Text(frame->GetScreenRect());
    const wxRect inside = frame->GetScreenRect();
    for (wxWindow* bar :
         {static_cast<wxWindow*>(frame->GetMenuBar()), static_cast<wxWindow*>(frame->GetToolBar()),
          static_cast<wxWindow*>(frame->GetStatusBar())}) {
      EXPECT_TRUE(bar->IsShownOnScreen());
      EXPECT_TRUE(inside.Contains(bar->GetScreenRect()))
          << bar->GetClassInfo()->GetClassName() << " " << Text(bar->GetScreenRect());
    }
    wxAuiPaneInfoArray& panes = frame->Docking().GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
      const wxAuiPaneInfo& pane = panes.Item(i);
      ASSERT_TRUE(pane.IsShown()) << pane.name;
      const wxRect rect = pane.window->GetScreenRect();
      const wxRect holder = pane.IsFloating() ? screen : inside;
      EXPECT_TRUE(holder.Contains(rect)) << pane.name << " " << Text(rect);
      if (pane.IsFloating()) {
        EXPECT_TRUE(screen.Contains(pane.frame->GetScreenRect())) << pane.name;
      }
      const wxSize least =
          pane.dock_direction == wxAUI_DOCK_CENTRE ? wxSize(150, 150) : pane.min_size;
      EXPECT_GE(rect.width, least.GetWidth()) << pane.name << " " << Text(rect);
      EXPECT_GE(rect.height, least.GetHeight()) << pane.name << " " << Text(rect);
    }
  }

  TempFolder temp;
  platform::DialogScript dialogs;
  std::unique_ptr<StationdeskSession> session;
  CMainFrame* frame = nullptr;
};

TEST_F(SmallScreenWindowTest, TheMainWindowItsBarsAndEveryPaneAreOnTheScreen) {
  Start();
  ExpectAllInView();
}

// The user's layout of a 1920x1200 screen: wide side columns, a tall console, the clock
// floating at the bottom right.
TEST_F(SmallScreenWindowTest, ALayoutStoredOnABiggerScreenIsBroughtBackOntoThisOne) {
  Start();
  wxString layout = frame->Docking().SavePerspective();
  wxRegEx("dock_size\\(3,0,0\\)=[0-9]+").Replace(&layout, "dock_size(3,0,0)=700");
  wxRegEx("dock_size\\(4,1,0\\)=[0-9]+").Replace(&layout, "dock_size(4,1,0)=700");
  wxRegEx("dock_size\\(2,1,0\\)=[0-9]+").Replace(&layout, "dock_size(2,1,0)=650");
  ASSERT_TRUE(frame->Docking().LoadPerspective(layout));
  frame->Docking().GetPane("clock").Float().FloatingPosition(1600, 950).FloatingSize(320, 320);
  frame->Docking().Update();
  CloseFrame();

  Start();
  EXPECT_TRUE(frame->Docking().GetPane("clock").IsFloating());
  EXPECT_EQ(frame->Docking().GetPane("output").dock_direction, wxAUI_DOCK_BOTTOM);
  ExpectAllInView();
}

// Each opens at the map's top left, over neither bar (the buttons that toggle them included).
TEST_F(SmallScreenWindowTest, TheToolsWindowsOpenOverTheMapClearOfTheMenuBarAndToolbar) {
  Start();
  const wxRect menuBar = frame->GetMenuBar()->GetScreenRect();
  const wxRect toolBar = frame->GetToolBar()->GetScreenRect();
  const wxPoint map = frame->MapView().GetScreenPosition();
  for (int id : {ID_POSITION_SUMMARY, ID_BASE_STATION_LIST, ID_DATA_RECORDING, ID_CONFIG,
                 ID_POS_AVERAGING, ID_COMMAND_WIZARD, ID_DOWNLOAD_FILE}) {
    const wxWindowList before = wxTopLevelWindows;
    wxCommandEvent command(wxEVT_MENU, WxId(id));
    frame->GetEventHandler()->ProcessEvent(command);
    wxWindow* shown = nullptr;
    ASSERT_TRUE(Pump([&] {
      for (wxWindow* window : wxTopLevelWindows)
        if (window != frame && window->IsShownOnScreen()) shown = window;
      return shown && shown->GetScreenPosition() == map;
    })) << id
        << (shown ? " at " + Text(shown->GetScreenRect()) : " not shown");
    const wxRect rect = shown->GetScreenRect();
    EXPECT_FALSE(rect.Intersects(menuBar)) << id << " " << Text(rect);
    EXPECT_FALSE(rect.Intersects(toolBar)) << id << " " << Text(rect);
    EXPECT_TRUE(Screen().Contains(rect)) << id << " " << Text(rect);
    shown->Hide();
  }
}

// The letter after '&' of a caption, in lower case, or 0.
char Mnemonic(const wxString& caption) {
  const int at = caption.Find('&');
  if (at == wxNOT_FOUND || static_cast<size_t>(at) + 1 >= caption.size()) return 0;
  return static_cast<char>(wxTolower(caption[static_cast<size_t>(at) + 1]));
}

void ExpectEachLetterOnce(const wxMenu& menu, const std::string& where) {
  std::map<char, std::vector<std::string>> items;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    const wxString caption = item->GetItemLabel();
    if (char letter = Mnemonic(caption)) items[letter].push_back(caption.utf8_string());
    if (item->GetSubMenu()) ExpectEachLetterOnce(*item->GetSubMenu(), caption.utf8_string());
  }
  for (const auto& [letter, captions] : items)
    EXPECT_EQ(captions.size(), 1u)
        << where << ": '" << letter << "' in " << captions[0] << " and " << captions.back();
}

// Notes the events of one type that the window library handles.
class EventWatch : public wxEventFilter {
 public:
  explicit EventWatch(wxEventType type) : type_(type) { wxEvtHandler::AddFilter(this); }
  ~EventWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == type_) ++seen_;
    return Event_Skip;
  }
  int Seen() const { return seen_; }

 private:
  wxEventType type_;
  int seen_ = 0;
};

TEST_F(SmallScreenWindowTest, EachMenuLetterIsOnceAndTypedOpensItsWindow) {
  Start();
  wxMenuBar& bar = *frame->GetMenuBar();
  for (size_t i = 0; i < bar.GetMenuCount(); ++i)
    ExpectEachLetterOnce(*bar.GetMenu(i), bar.GetMenuLabel(i).utf8_string());
  // Alt+T, then the position summary's letter.
  RealInput input;
  ASSERT_TRUE(RealInput::Shown(*frame));
  ASSERT_TRUE(input.MoveTo(frame->MapView().GetScreenRect().GetBottomRight() - wxPoint(5, 5)));
  EventWatch opened(wxEVT_MENU_OPEN);
  ASSERT_TRUE(input.Key('t', wxMOD_ALT));
  ASSERT_TRUE(Pump([&] { return opened.Seen() > 0; }));
  ASSERT_TRUE(input.Key('o'));
  EXPECT_TRUE(Pump([&] { return frame->PositionSummary().IsShownOnScreen(); }));
}

// Over a tool and in an open menu the status bar keeps "Comm " and the other link panes.
TEST_F(SmallScreenWindowTest, HelpTextsLeaveTheStatusBarsPanes) {
  Start();
  wxStatusBar& status = *frame->GetStatusBar();
  std::vector<wxString> panes;
  for (int i = 0; i < status.GetFieldsCount(); ++i) panes.push_back(status.GetStatusText(i));
  ASSERT_TRUE(panes[0].Contains("Comm"));
  auto unchanged = [&] {
    for (int i = 0; i < status.GetFieldsCount(); ++i)
      if (status.GetStatusText(i) != panes[static_cast<size_t>(i)]) return false;
    return true;
  };
  RealInput input;
  ASSERT_TRUE(RealInput::Shown(*frame));
  EventWatch toolEntered(wxEVT_TOOL_ENTER);
  const wxRect tools = frame->GetToolBar()->GetScreenRect();
  ASSERT_TRUE(input.MoveTo(tools.GetTopLeft() + wxPoint(20, 20)));
  ASSERT_TRUE(Pump([&] { return toolEntered.Seen() > 0; }));
  EXPECT_TRUE(unchanged()) << status.GetStatusText(0);
  EventWatch highlighted(wxEVT_MENU_HIGHLIGHT);
  ASSERT_TRUE(input.MoveTo(frame->MapView().GetScreenRect().GetBottomRight() - wxPoint(5, 5)));
  ASSERT_TRUE(input.Key('t', wxMOD_ALT));
  ASSERT_TRUE(input.Key(WXK_DOWN));
  ASSERT_TRUE(Pump([&] { return highlighted.Seen() > 0; }));
  EXPECT_TRUE(unchanged()) << status.GetStatusText(0);
  ASSERT_TRUE(input.Key(WXK_ESCAPE));
}

// What a window covered is drawn again when it goes: the frame and the map under it.
TEST_F(SmallScreenWindowTest, AWindowThatGoesHasWhatItCoveredDrawnAgain) {
  Start();
  for (int id : {ID_CONFIG, ID_POS_AVERAGING}) {
    wxCommandEvent command(wxEVT_MENU, WxId(id));
    frame->GetEventHandler()->ProcessEvent(command);
    wxTopLevelWindow* shown = nullptr;
    ASSERT_TRUE(Pump([&] {
      for (wxWindow* window : wxTopLevelWindows)
        if (window != frame && window->IsShownOnScreen())
          shown = static_cast<wxTopLevelWindow*>(window);
      return shown != nullptr;
    }));
    ASSERT_TRUE(PumpUntilPainted(*frame));
    PaintWatch repainted(frame->MapView());
    shown->Hide();
    EXPECT_TRUE(Pump([&] { return repainted.Seen(); })) << id;
  }
}

// As the application starts: the frame shown, the configuration dialog at once after it.
TEST_F(SmallScreenWindowTest, TheConfigDialogOfTheStartOpensOverTheMap) {
  session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), ZELMOR_BIN_DIR,
                                                 platform::DataFolder());
  frame = new CMainFrame(*session);
  frame->Show();
  frame->ShowConfigDialog();
  wxWindow& config = frame->ConfigDialog();
  ASSERT_TRUE(Pump([&] { return config.IsShownOnScreen(); }));
  ASSERT_TRUE(Pump([&] { return frame->MapView().GetScreenPosition().y > 0; }));
  EXPECT_TRUE(Pump([&] {
    return config.GetScreenPosition() == frame->MapView().GetScreenPosition();
  })) << Text(config.GetScreenRect());
  EXPECT_FALSE(config.GetScreenRect().Intersects(frame->GetToolBar()->GetScreenRect()));
  EXPECT_FALSE(config.GetScreenRect().Intersects(frame->GetMenuBar()->GetScreenRect()));
}

}  // namespace
