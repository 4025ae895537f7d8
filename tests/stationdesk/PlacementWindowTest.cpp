// Where Stationdesk's windows open and how they stack, as a desktop shows them: the test runs
// once on a bare display and once under a window manager. The start-up Config dialog and the
// windows the Tools menu opens, at their first opening too, lie over the main window, clear of
// its menu bar and toolbar, and above it.

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "stationdesk/config/CBaseMode.h"
#include "stationdesk/config/CBaseNetwork.h"
#include "stationdesk/config/CRoverDlg.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/views/CPagePosition.h"
#include "stationdesk/views/CtestView.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/Stacking.h"
#include "tests/common/TempFolder.h"

namespace {

// Notes the menus the window library opens.
class MenuOpenWatch : public wxEventFilter {
 public:
  MenuOpenWatch() { wxEvtHandler::AddFilter(this); }
  ~MenuOpenWatch() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MENU_OPEN) ++seen_;
    return Event_Skip;
  }
  int Seen() const { return seen_; }

 private:
  int seen_ = 0;
};

// What the toolkit warns of while it lives: a window sized below what it needs says so on stderr.
// Part of its warnings come through the structured log, so the writer is taken, once a process.
class ToolkitWarnings {
 public:
  ToolkitWarnings() {
    static const bool taken = [] {
      g_log_set_writer_func(&ToolkitWarnings::Write, nullptr, nullptr);
      return true;
    }();
    (void)taken;
    current_ = this;
  }
  ~ToolkitWarnings() { current_ = nullptr; }
  ToolkitWarnings(const ToolkitWarnings&) = delete;
  ToolkitWarnings& operator=(const ToolkitWarnings&) = delete;
  const std::vector<std::string>& Seen() const { return seen_; }

 private:
  static GLogWriterOutput Write(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer data) {
    std::string domain;
    std::string message;
    for (gsize i = 0; i < count; ++i) {
      const std::string key = fields[i].key;
      const auto* value = static_cast<const char*>(fields[i].value);
      const std::string text = fields[i].length < 0
                                   ? std::string(value)
                                   : std::string(value, static_cast<size_t>(fields[i].length));
      if (key == "GLIB_DOMAIN") domain = text;
      if (key == "MESSAGE") message = text;
    }
    const bool warning = (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) != 0;
    if (current_ && warning && domain == "Gtk") current_->seen_.push_back(message);
    return g_log_writer_default(level, fields, count, data);
  }
  static inline ToolkitWarnings* current_ = nullptr;
  std::vector<std::string> seen_;
};

std::string Text(const wxRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

class PlacementWindowTest : public ::testing::Test {
 protected:
  PlacementWindowTest() {
    ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
    session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), ZELMOR_BIN_DIR,
                                                   platform::DataFolder());
    frame = new CMainFrame(*session);
  }
  ~PlacementWindowTest() override {
    CloseAndDelete(*frame);
    session.reset();
  }

  // Over the frame, clear of its bars, above it and with the keyboard.
  void ExpectOverTheFrame(wxTopLevelWindow& window, const std::string& name) {
    EXPECT_TRUE(Pump([&] { return window.IsShownOnScreen() && window.IsActive(); })) << name;
    EXPECT_TRUE(Pump([&] { return stacking::StackedAbove(window, *frame); })) << name;
    // The frame's own rectangle is the last to be told once the manager has placed it.
    EXPECT_TRUE(Pump([&] { return frame->GetScreenRect().Intersects(window.GetScreenRect()); }))
        << name << " " << Text(window.GetScreenRect()) << " frame " << Text(frame->GetScreenRect());
    const wxRect rect = window.GetScreenRect();
    EXPECT_FALSE(rect.Intersects(frame->GetMenuBar()->GetScreenRect()))
        << name << " " << Text(rect);
    EXPECT_FALSE(rect.Intersects(frame->GetToolBar()->GetScreenRect()))
        << name << " " << Text(rect);
  }

  ToolkitWarnings toolkit;
  TempFolder temp;
  platform::DialogScript dialogs;
  std::unique_ptr<StationdeskSession> session;
  CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(PlacementWindowTest, TheStartUpConfigDialogIsAboveTheMainWindow) {
  frame->ShowAtStart();
  ASSERT_TRUE(Pump([&] { return frame->IsShownOnScreen(); }));
  ExpectOverTheFrame(frame->ConfigDialog(), "Config");
}

// The frame's bars and every pane, the trajectory's toolbar too, get room enough before they
// are laid out.
TEST_F(PlacementWindowTest, StartingLeavesTheToolkitNothingToWarnOf) {
  frame->ShowAtStart();
  ASSERT_TRUE(Pump([&] { return frame->ConfigDialog().IsShownOnScreen(); }));
  ASSERT_TRUE(Pump([&] { return frame->MapView().GetScreenPosition().y > 0; }));
  std::string seen;
  for (const std::string& message : toolkit.Seen()) seen += message + "\n";
  EXPECT_EQ(seen, "");
}

// Opened from the Tools menu by its keys, the first time: the position summary, then the base
// station list.
TEST_F(PlacementWindowTest, ToolsWindowsOpenOverTheMapTheFirstTime) {
  frame->Show();
  ASSERT_TRUE(RealInput::Focused(*frame));
  ASSERT_TRUE(Pump([&] { return frame->MapView().GetScreenPosition().y > 0; }));
  RealInput input;
  ASSERT_TRUE(input.MoveTo(frame->MapView().GetScreenRect().GetBottomRight() - wxPoint(5, 5)));
  struct Opening {
    char letter;
    wxTopLevelWindow* window;
  };
  for (Opening opening : {Opening{'o', &frame->PositionSummary()},
                          Opening{'b', static_cast<wxTopLevelWindow*>(&frame->BaseNetwork())}}) {
    const std::string name = opening.window->GetTitle().utf8_string();
    ASSERT_TRUE(RealInput::Focused(*frame)) << name;
    MenuOpenWatch menu;
    ASSERT_TRUE(input.Key('t', wxMOD_ALT));
    ASSERT_TRUE(Pump([&] { return menu.Seen() > 0; })) << name;
    ASSERT_TRUE(input.Key(opening.letter));
    ExpectOverTheFrame(*opening.window, name);
  }
}

// The base and rover dialogs show themselves when the receiver's settings have come, while the
// Config dialog is open: over the map, above the frame, and beside Config, whose own buttons
// still take the user's clicks.
TEST_F(PlacementWindowTest, ModeDialogsOpenBesideTheConfigDialog) {
  frame->ShowAtStart();
  CQZV_configDlg& config = frame->ConfigDialog();
  ExpectOverTheFrame(config, "Config");
  CPageConnect& page = config.PageConnect();
  struct Opening {
    wxTopLevelWindow* dialog;
    std::function<void()> settingsCame;
  };
  const Opening openings[] = {
      {page.BaseMode(), [&] { page.BaseMode()->OnReplyParsed(); }},
      {page.RoverDlg(), [&] { page.RoverDlg()->OnLogListChanged(); }},
  };
  RealInput input;
  for (const Opening& opening : openings) {
    if (!config.IsShown()) frame->ShowConfigDialog();
    ASSERT_TRUE(Pump([&] { return config.IsShownOnScreen() && config.IsActive(); }));
    opening.settingsCame();
    const std::string name = opening.dialog->GetTitle().utf8_string();
    ExpectOverTheFrame(*opening.dialog, name);
    EXPECT_FALSE(opening.dialog->GetScreenRect().Intersects(config.GetScreenRect()))
        << name << " " << Text(opening.dialog->GetScreenRect()) << " config "
        << Text(config.GetScreenRect());
    ASSERT_TRUE(input.Click(page.FindWindow(IDC_CANCEL))) << name;
    EXPECT_TRUE(Pump([&] { return !config.IsShown(); })) << name;
    opening.dialog->Hide();
  }
}
