// The monitoring panes, the position summary and the preferences in the main window under a
// virtual display: a replay of the bundled real recording fills them, and the menu commands
// that belong to them work.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "platform/DialogScript.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "stationdesk/config/CPosAve.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CMainFrame.h"
#include "stationdesk/core/app/COutputWnd.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/views/CBaseWatchView.h"
#include "stationdesk/views/CEnvionment.h"
#include "stationdesk/views/CGSVView.h"
#include "stationdesk/views/CPagePosition.h"
#include "stationdesk/views/CSNRView.h"
#include "stationdesk/views/CTrajectoryView.h"
#include "stationdesk/views/MapOffsets.h"
#include "stationdesk/views/MapSettings.h"
#include "tests/common/PumpEvents.h"
#include "tests/common/RealInput.h"
#include "tests/common/SaveScreenshot.h"
#include "tests/common/TempFolder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kBinDir = ZELMOR_BIN_DIR;
const std::string kFixtures = ZELMOR_FIXTURES;

void Command(CMainFrame& frame, int id) {
  wxCommandEvent event(wxEVT_MENU, WxId(id));
  frame.GetEventHandler()->ProcessEvent(event);
}

size_t SkySatellites(CMainFrame& frame) {
  size_t n = 0;
  for (const auto& copy : frame.SkyPlot().State().Copies()) n += copy.entries.size();
  return n;
}

size_t SignalSatellites(CMainFrame& frame) {
  size_t n = 0;
  for (const auto& row : frame.SignalStrength().Rows().Rows()) n += row.entries.size();
  return n;
}

std::string SummaryValue(CMainFrame& frame, long row) {
  return frame.PositionSummary().List().GetItemText(row, 1).ToStdString(wxConvUTF8);
}

// C/N0 per satellite and signal of each of a recording's epochs, read straight from its GSV
// sentences: the signals of a talker in the order they come, the numbers as the panes number them.
using EpochSignals = std::map<int, std::array<double, 6>>;
std::vector<EpochSignals> EpochsOf(const std::string& path) {
  std::vector<EpochSignals> epochs;
  const std::map<std::string, int> offsets = {{"GP", 0}, {"GL", 0}, {"GA", 250}, {"GB", 160}};
  EpochSignals epoch;
  std::map<std::string, std::vector<std::string>> signalOrder;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("$GNRMC", 0) == 0) {
      if (!epoch.empty()) epochs.push_back(epoch);
      epoch.clear();
      signalOrder.clear();
    }
    if (line.size() < 7 || line.substr(3, 3) != "GSV") continue;
    std::vector<std::string> f;
    std::stringstream fields(line.substr(0, line.find('*')));
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    if (line.find(",*") != std::string::npos) f.push_back("");
    const std::string talker = line.substr(1, 2);
    const size_t n = f.size() - 1;
    const std::string signal = n >= 4 && (n - 3) % 4 == 1 ? f.back() : "";
    auto& order = signalOrder[talker];
    auto at = std::find(order.begin(), order.end(), signal);
    if (at == order.end()) at = order.insert(order.end(), signal);
    const auto slot = static_cast<size_t>(at - order.begin());
    for (size_t i = 4; i + 3 <= n; i += 4) {
      const int number = std::stoi(f[i]) + offsets.at(talker);
      epoch[number][slot] = f[i + 3].empty() ? 0 : std::stod(f[i + 3]);
    }
  }
  if (!epoch.empty()) epochs.push_back(epoch);
  return epochs;
}

// Each system's row holds exactly that system's satellites and signals of one epoch.
bool RowsHold(const SignalStrengthRows& rows, const std::vector<EpochSignals>& epochs) {
  for (const auto& row : rows.Rows()) {
    if (row.entries.empty()) continue;
    const char letter = SatelliteSystemLetter(row.entries.front().number);
    auto sameRow = [&](const EpochSignals& epoch) {
      size_t count = 0;
      for (const auto& [number, slots] : epoch) count += SatelliteSystemLetter(number) == letter;
      if (count != row.entries.size()) return false;
      for (const SatelliteEntry& e : row.entries) {
        auto it = epoch.find(e.number);
        if (it == epoch.end() || it->second != e.signal) return false;
      }
      return true;
    };
    if (std::none_of(epochs.begin(), epochs.end(), sameRow)) return false;
  }
  size_t shown = 0;
  for (const auto& row : rows.Rows()) shown += row.entries.size();
  return shown == epochs.front().size();
}

// Whether the window shows nothing but one colour, as the screen has it now.
bool ShowsOneColourOnly(wxWindow& window) {
  const wxRect rect = window.GetScreenRect();
  if (rect.IsEmpty()) return true;
  wxScreenDC screen;
  wxBitmap bitmap(rect.GetWidth(), rect.GetHeight());
  wxMemoryDC memory(bitmap);
  memory.Blit(0, 0, rect.GetWidth(), rect.GetHeight(), &screen, rect.GetX(), rect.GetY());
  memory.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  const unsigned char* rgb = image.GetData();
  const size_t bytes = static_cast<size_t>(rect.GetWidth()) * rect.GetHeight() * 3;
  for (size_t i = 3; i < bytes; ++i)
    if (rgb[i] != rgb[i % 3]) return false;
  return true;
}

// The area where a list draws its lines: its largest child (the scroll bars are its own).
wxWindow& LinesArea(wxWindow& list) {
  wxWindow* largest = &list;
  int area = 0;
  for (wxWindow* child : list.GetChildren()) {
    const wxSize size = child->GetSize();
    if (size.GetWidth() * size.GetHeight() > area) {
      area = size.GetWidth() * size.GetHeight();
      largest = child;
    }
  }
  return *largest;
}

class ViewsWindowTest : public ::testing::Test {
 protected:
  ViewsWindowTest() {
    ::setenv("ZELMOR_DATA", (temp / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp / "xdg").c_str(), 1);
    session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), kBinDir,
                                                   platform::DataFolder());
    frame = new CMainFrame(*session);
    frame->SetSize(1400, 1000);
    frame->Move(0, 0);
    frame->Show();
  }

  ~ViewsWindowTest() override { CloseAndDelete(*frame); }

  // A real receiver's NMEA stream: GSV of four systems, GGA, RMC and VTG, 29 epochs.
  void ReplayRecording() {
    session->links.replay.speed = 4000;
    session->StartDataThread();
    session->links.SetChosenReplayPath(kFixtures + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log");
    session->links.replayConnectRequest.Set();
  }

  TempFolder temp;
  platform::DialogScript dialogs;
  std::unique_ptr<StationdeskSession> session;
  CMainFrame* frame = nullptr;
};

// What the test counts; shared with the frame's handlers, which may outlive the test's body.
struct PaintCounts {
  int captions = 0, skyPaints = 0, signalPaints = 0;
};

// Counts the captions the dock manager draws.
class CountingDockArt : public wxAuiDefaultDockArt {
 public:
  explicit CountingDockArt(std::shared_ptr<PaintCounts> counts) : counts_(std::move(counts)) {}
  void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                   wxAuiPaneInfo& pane) override {
    ++counts_->captions;
    wxAuiDefaultDockArt::DrawCaption(dc, window, text, rect, pane);
  }

 private:
  std::shared_ptr<PaintCounts> counts_;
};

// Panes redraw many times a second while a receiver streams: their paints must not make the
// dock manager draw every caption again, while a paint of a caption still does.
// On a display of its own: another program's window going away would make the frame paint its
// captions.
TEST_F(ViewsWindowTest, PanesRepaintWithoutTheDocksAndCaptionsStillRepaint) {
  auto counts = std::make_shared<PaintCounts>();
  frame->Docking().SetArtProvider(new CountingDockArt(counts));
  frame->Docking().Update();
  frame->Refresh();
  ASSERT_TRUE(Pump([&] { return counts->captions > 0; }));

  auto counted = [counts](int PaintCounts::*paints) {
    return [counts, paints](wxPaintEvent& event) {
      ++(*counts.*paints);
      event.Skip();
    };
  };
  frame->SkyPlot().Bind(wxEVT_PAINT, counted(&PaintCounts::skyPaints));
  frame->SignalStrength().Bind(wxEVT_PAINT, counted(&PaintCounts::signalPaints));
  const int before = counts->captions;
  // Two panes of one dock at once: the box around them holds the caption between them.
  for (int round = 0; round < 3; ++round) {
    const PaintCounts was = *counts;
    frame->SkyPlot().Refresh(false);
    frame->SignalStrength().Refresh(false);
    ASSERT_TRUE(Pump([&] {
      return counts->skyPaints > was.skyPaints && counts->signalPaints > was.signalPaints;
    }));
  }
  EXPECT_EQ(counts->captions, before);

  // The signal pane's caption lies between the two panes.
  wxRect caption = frame->SignalStrength().GetRect();
  caption.SetTop(frame->SkyPlot().GetRect().GetBottom() + 1);
  caption.SetBottom(frame->SignalStrength().GetPosition().y - 1);
  ASSERT_GT(caption.GetHeight(), 0);
  frame->RefreshRect(caption, false);
  EXPECT_TRUE(Pump([&] { return counts->captions > before; }));
}

TEST_F(ViewsWindowTest, AReplayOfARealRecordingFillsEveryPaneAndTheSummary) {
  Command(*frame, ID_POSITION_SUMMARY);
  ReplayRecording();
  EXPECT_TRUE(Pump(
      [&] {
        return SkySatellites(*frame) >= 10 && SignalSatellites(*frame) >= 10 &&
               frame->Trajectory().Model().Track().size() >= 5 &&
               !SummaryValue(*frame, 8).empty() && session->links.state.panes.utcTime.load() > 0;
      },
      60s))
      << SkySatellites(*frame) << " " << SignalSatellites(*frame) << " "
      << frame->Trajectory().Model().Track().size() << " '" << SummaryValue(*frame, 8) << "' "
      << session->links.state.panes.utcTime.load() << " open "
      << session->links.replayConnection->IsOpen() << " limit "
      << frame->LiveSettings().trajectoryLimit;
  // Every pane has drawn a picture of its own size.
  EXPECT_TRUE(Pump([&] {
    for (CBaseWatchView* pane : frame->WatchPanes())
      if (!pane->LastPicture()) return false;
    return true;
  }));
  const MapTrackData& last = frame->Trajectory().Model().Track().back().data;
  EXPECT_NEAR(last.latitude, -45.88, 0.01);  // Dunedin
  EXPECT_NEAR(last.longitude, 170.5, 0.01);
  EXPECT_EQ(SummaryValue(*frame, 0), "Connected");
  fs::path pictures = fs::path(kBinDir) / ".." / "view-pictures";
  fs::create_directories(pictures);
  const char* names[] = {"trajectory", "skyplot",  "signal", "heading",
                         "velocity",   "altitude", "clock"};
  const auto panes = frame->WatchPanes();
  for (size_t i = 0; i < panes.size(); ++i)
    cairo_surface_write_to_png(panes[i]->LastPicture(),
                               (pictures / ("replay_" + std::string(names[i]) + ".png")).c_str());
  SaveScreenshot(*frame, (pictures / "main_window_with_views.png").string());
  EXPECT_TRUE(session->links.StopReplay());
}

// Grabbed off the screen again and again while a receiver streams, the Text Console never shows
// an empty list once it has shown lines: each batch of lines is laid out before the screen is
// drawn again, not only when the loop next idles (which a busy machine delays).
TEST_F(ViewsWindowTest, TheTextConsoleNeverBlanksWhileLinesArrive) {
  COutputList& list = frame->OutputPane().List(TabTextConsole);
  wxWindow& lines = LinesArea(list);
  session->links.replay.speed = 2000;
  session->StartDataThread();
  session->links.SetChosenReplayPath(kFixtures + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log");
  session->links.replayConnectRequest.Set();
  ASSERT_TRUE(Pump([&] { return list.GetItemCount() > 20 && !ShowsOneColourOnly(lines); }));
  const int start = list.GetItemCount();
  int grabs = 0, blank = 0;
  // Sampled from a timer of a loop like the program's own, which paints and idles as it does.
  // The timer is started again only after each grab, so however slow a grab is on a busy
  // machine the loop still gets its time to take the arriving lines between two grabs.
  wxGUIEventLoop loop;
  wxTimer sampler;
  const auto end = std::chrono::steady_clock::now() + 120s;
  sampler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    ++grabs;
    blank += ShowsOneColourOnly(lines);
    if (list.GetItemCount() >= start + 50 || std::chrono::steady_clock::now() > end)
      loop.Exit();
    else
      sampler.StartOnce(15);
  });
  sampler.StartOnce(15);
  loop.Run();
  sampler.Stop();
  EXPECT_GE(list.GetItemCount(), start + 50);
  EXPECT_EQ(blank, 0) << "of " << grabs << " grabs";
  EXPECT_TRUE(session->links.StopReplay());
}

// Every system sends one GSV group per signal: the chart shows each satellite once with every
// signal's bar, as the sentences say.
TEST_F(ViewsWindowTest, TheChartShowsEverySignalOfTheRecordingsSentences) {
  const std::vector<EpochSignals> epochs =
      EpochsOf(kFixtures + "/stationdesk/gpsd_ublox-zed-f9p-nmea.log");
  ASSERT_EQ(epochs.size(), 29u);
  ASSERT_EQ(epochs.front().size(), 41u);
  ASSERT_GT(epochs.front().at(27)[0], 0);  // G27 on both GPS signals
  ASSERT_GT(epochs.front().at(27)[1], 0);
  CSNRView& chart = frame->SignalStrength();
  ReplayRecording();
  ASSERT_TRUE(Pump([&] { return RowsHold(chart.Rows(), epochs); }));
  EXPECT_TRUE(session->links.StopReplay());
  EXPECT_TRUE(RowsHold(chart.Rows(), epochs));
  const int before = chart.PaintCount();
  chart.Refresh();
  ASSERT_TRUE(Pump([&] { return chart.PaintCount() > before; }));
  const SignalStrengthRows::Row& gps = chart.Rows().Rows()[SystemGps];

  // The GPS row's bars in the picture: slot 0 and slot 1 side by side in each column.
  const SignalStrengthSizes sizes =
      SignalStrengthSizes::ForScale(wxDisplay(0u).GetGeometry().GetHeight() / 2000.0);
  cairo_surface_t* picture = chart.LastPicture();
  cairo_surface_flush(picture);
  const int width = cairo_image_surface_get_width(picture);
  const int rows = 4, maxCount = 12;  // GPS, GLONASS, Galileo, BeiDou; 12 GPS satellites
  const int rowHeight = cairo_image_surface_get_height(picture) / rows;
  const int colWidth =
      static_cast<int>((width - sizes.rightMargin - sizes.leftMargin) / (maxCount + 0.5));
  const int q = colWidth / 4;
  const double w = 2 * q / 3.0;
  const int y = rowHeight - sizes.bottomMargin - 2;
  auto lit = [&](double x) {
    const unsigned char* data = cairo_image_surface_get_data(picture);
    uint32_t pixel;
    std::memcpy(&pixel,
                data + y * cairo_image_surface_get_stride(picture) + static_cast<int>(x) * 4, 4);
    return (pixel & 0xFFFFFF) != 0;
  };
  int column = 0;
  for (const SatelliteEntry& e : gps.entries) {
    const double x0 = colWidth * ++column + sizes.leftMargin - q;
    EXPECT_EQ(lit(x0 + w / 2), e.signal[0] > 0) << "G" << e.number;
    EXPECT_EQ(lit(x0 + 1.5 * w), e.signal[1] > 0) << "G" << e.number << " second signal";
  }
  EXPECT_EQ(column, maxCount);
  cairo_surface_write_to_png(picture, (kBinDir + "/../view-pictures/demo_signals.png").c_str());
}

// The toolbar stands at its own height and its tools answer a person's clicks.
TEST_F(ViewsWindowTest, TrajectoryToolsAnswerRealClicks) {
  CTrajectoryView& pane = frame->Trajectory();
  wxToolBar* toolbar = pane.ToolBar();
  ASSERT_TRUE(Pump([&] { return pane.IsShownOnScreen() && toolbar->GetSize().GetHeight() > 0; }));
  EXPECT_GE(toolbar->GetSize().GetHeight(), toolbar->GetBestSize().GetHeight());
  EXPECT_GE(toolbar->GetSize().GetHeight(), 16);
  // Where a tool stands on the bar, as the toolkit laid it out (its functions are loaded
  // already; the build has no headers of its own for them).
  using NthItem = void* (*)(void*, int);
  using Translate = int (*)(void*, void*, int, int, int*, int*);
  using Extent = int (*)(void*);
  auto nthItem = reinterpret_cast<NthItem>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
  auto translate =
      reinterpret_cast<Translate>(dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
  auto width = reinterpret_cast<Extent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
  auto height = reinterpret_cast<Extent>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
  using TypeName = const char* (*)(void*);
  using Child = void* (*)(void*);
  auto typeName = reinterpret_cast<TypeName>(dlsym(RTLD_DEFAULT, "g_type_name_from_instance"));
  auto child = reinterpret_cast<Child>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
  ASSERT_TRUE(nthItem && translate && width && height && typeName && child);
  // The window's widget holds the toolkit's bar.
  void* bar = toolbar->GetHandle();
  for (int depth = 0; bar && std::string(typeName(bar)) != "GtkToolbar" && depth < 4; ++depth)
    bar = child(bar);
  ASSERT_TRUE(bar);
  auto centreOf = [&](int command) {
    void* item = nthItem(bar, toolbar->GetToolPos(WxId(command)));
    int x = 0, y = 0;
    if (!item || !translate(item, toolbar->GetHandle(), 0, 0, &x, &y)) return wxPoint(-1, -1);
    return toolbar->ClientToScreen(wxPoint(x + width(item) / 2, y + height(item) / 2));
  };
  wxUIActionSimulator mouse;
  auto click = [&](int command) {
    const wxPoint at = centreOf(command);
    ASSERT_NE(at, wxPoint(-1, -1)) << command;
    frame->Raise();
    mouse.MouseMove(at);
    ASSERT_TRUE(Pump([&] { return wxGetMousePosition() == at; }));
    mouse.MouseClick();
  };
  MapTrackData point;
  point.latitude = 34.4;
  point.longitude = 132.5;
  point.quality = 4;
  pane.OnTrackPoint(point);
  ASSERT_EQ(pane.Model().Track().size(), 1u);
  click(CTrajectoryView::kErase);
  EXPECT_TRUE(Pump([&] { return pane.Model().Track().empty(); }));
  click(CTrajectoryView::kUnitMinute);
  EXPECT_TRUE(Pump([&] { return pane.Model().UnitsPerDegree() == 60; }));
  // "AVG" (beyond the bar's visible end in a pane this wide) opens the averaging dialog.
  wxCommandEvent averaging(wxEVT_TOOL, WxId(CTrajectoryView::kAveraging));
  toolbar->GetEventHandler()->ProcessEvent(averaging);
  EXPECT_TRUE(frame->PosAve().IsShown());
}

TEST_F(ViewsWindowTest, TheMenuEraseEmptiesTheTrack) {
  MapTrackData point;
  point.latitude = 34.4;
  point.longitude = 132.5;
  point.quality = 4;
  frame->Trajectory().OnTrackPoint(point);
  ASSERT_EQ(frame->Trajectory().Model().Track().size(), 1u);
  Command(*frame, ID_ERASE_TRAJECTORY);
  EXPECT_TRUE(frame->Trajectory().Model().Track().empty());
}

TEST_F(ViewsWindowTest, TheMarkToolEditsTheMarksAndRecentresTheTrack) {
  CTrajectoryView& pane = frame->Trajectory();
  CMarkSetting& marks = pane.MarkSetting();
  MapTrackData point;
  point.latitude = 34.4;
  point.longitude = 132.5;
  point.height = 40;
  point.undulation = 5;
  point.quality = 4;
  pane.OnTrackPoint(point);
  ASSERT_DOUBLE_EQ(pane.Model().Origin().latitude, 34.4);

  wxCommandEvent tool(wxEVT_TOOL, WxId(CTrajectoryView::kMarks));
  pane.ToolBar()->GetEventHandler()->ProcessEvent(tool);
  ASSERT_TRUE(marks.IsShown());
  auto ok = [&] {
    wxCommandEvent click(wxEVT_BUTTON, 1105);
    marks.GetEventHandler()->ProcessEvent(click);
  };
  // Mark 2 chosen without its longitude: told, the centre stays, mark 1 is kept.
  marks.Latitude(1).ChangeValue("34.41");
  marks.Longitude(1).ChangeValue("132.51");
  marks.Height(1).ChangeValue("65");
  marks.MarkBox(1).SetValue(true);
  marks.Latitude(2).ChangeValue("34.5");
  marks.Centre(2).SetValue(true);
  ok();
  ASSERT_EQ(dialogs.Boxes().size(), 1u);
  EXPECT_EQ(dialogs.Boxes()[0].text, "Please input lan and long!");
  EXPECT_FALSE(marks.IsShown());
  EXPECT_DOUBLE_EQ(pane.Model().Origin().latitude, 34.4);
  const std::string settings = platform::SettingsFilePath();
  EXPECT_EQ(platform::GetPrivateProfileString("MARKS1", "LAT", "", 260, settings), "34.41");
  EXPECT_EQ(platform::GetPrivateProfileString("MARKS1", "ENABLE", "", 260, settings), "TRUE");

  // A latitude that is no number is no mark at 0 degrees: told, and not stored.
  marks.Show();
  marks.Latitude(2).ChangeValue("abc");
  marks.Longitude(2).ChangeValue("132.6");
  ok();
  ASSERT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_EQ(dialogs.Boxes()[1].text, "Please input lan and long!");
  EXPECT_EQ(platform::GetPrivateProfileString("MARKS2", "LAT", "", 260, settings), "34.5");
  EXPECT_DOUBLE_EQ(pane.Model().Origin().latitude, 34.4);
  marks.Latitude(2).ChangeValue("");
  marks.Longitude(2).ChangeValue("");

  marks.Show();
  marks.Centre(1).SetValue(true);
  ok();
  EXPECT_EQ(dialogs.Boxes().size(), 2u);
  EXPECT_DOUBLE_EQ(pane.Model().Origin().latitude, 34.41);
  EXPECT_DOUBLE_EQ(pane.Model().Origin().height, 60);  // the mark's height less the undulation
  EXPECT_EQ(platform::GetPrivateProfileString("CENTERPOINT", "TYPE", "", 260, settings), "1");

  // The next start reads the marks back into a new pane.
  frame->Close();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();  // the old frame goes before its session
  session = std::make_unique<StationdeskSession>(platform::SettingsFilePath(), kBinDir,
                                                 platform::DataFolder());
  frame = new CMainFrame(*session);
  CMarkSetting& again = frame->Trajectory().MarkSetting();
  EXPECT_EQ(again.Latitude(1).GetValue(), "34.41");
  EXPECT_TRUE(again.MarkBox(1).GetValue());
  EXPECT_TRUE(again.Centre(1).GetValue());
  frame->Trajectory().OnTrackPoint(point);
  EXPECT_DOUBLE_EQ(frame->Trajectory().Model().Origin().longitude, 132.51);
}

// A stored mark value that is no number is named when the pane starts, and that mark is not
// drawn at a height the file never said; the dialog still shows the text to be mended.
TEST_F(ViewsWindowTest, AStoredMarkThatIsNoNumberIsNamedAtTheStartAndNotDrawn) {
  const std::string settings = platform::SettingsFilePath();
  for (auto [key, value] : {std::pair{"LAT", "30.5"}, std::pair{"LNG", "114"},
                            std::pair{"HEIGHT", "17story]"}, std::pair{"ENABLE", "TRUE"}})
    platform::WritePrivateProfileString("MARKS2", key, value, settings);
  frame->Close();
  wxTheApp->ProcessPendingEvents();
  wxTheApp->ProcessIdle();  // the old frame goes before its session
  session = std::make_unique<StationdeskSession>(settings, kBinDir, platform::DataFolder());
  frame = new CMainFrame(*session);
  ASSERT_FALSE(dialogs.Boxes().empty());
  EXPECT_EQ(dialogs.Boxes().back().text, UnreadableMarksText({"MARKS2 HEIGHT=17story]"}));
  CMarkSetting& marks = frame->Trajectory().MarkSetting();
  EXPECT_EQ(marks.Height(2).GetValue(), "17story]");
  EXPECT_TRUE(marks.MarkBox(2).GetValue());
  EXPECT_FALSE(marks.Marks().Marks()[1].enabled);
}

TEST_F(ViewsWindowTest, AStartMakesTheMarkerImagesInTheMapFolder) {
  for (int q = 0; q <= 9; ++q)
    EXPECT_TRUE(fs::is_regular_file(
        platform::JoinPath(frame->MapFolder(), "st" + std::to_string(q) + ".png")))
        << q;
}

TEST_F(ViewsWindowTest, PreferencesRefuseAZeroTrackLimitAndStoreAGoodOne) {
  const std::string settings = session->settingsFilePath;
  dialogs.FinishNextDialog(wxID_CANCEL, [](wxDialog& dialog) {
    auto& prefs = static_cast<CEnvionment&>(dialog);
    prefs.TrackLimitEdit().ChangeValue("0");
    prefs.ColourButton(12).SetColour(wxColour(1, 2, 3));
    EXPECT_FALSE(prefs.OnApply());
  });
  Command(*frame, ID_PREFERENCES);
  ASSERT_FALSE(dialogs.Boxes().empty());
  EXPECT_EQ(dialogs.Boxes().back().text, "The trac limit cannot be 0h.");
  EXPECT_EQ(platform::GetPrivateProfileString("OPTIONS", "TRACLIMIT", "", 32, settings), "");
  EXPECT_EQ(platform::GetPrivateProfileString("ENVIROMENT", "COLOR_TJ_FIX", "", 32, settings), "");

  dialogs.FinishNextDialog(wxID_OK, [](wxDialog& dialog) {
    auto& prefs = static_cast<CEnvionment&>(dialog);
    prefs.TrackLimitEdit().ChangeValue("12");
    static_cast<wxTextCtrl*>(prefs.FindWindow(1099))->ChangeValue("3");
    static_cast<wxTextCtrl*>(prefs.FindWindow(1100))->ChangeValue("20000");
    prefs.ColourButton(12).SetColour(wxColour(1, 2, 3));
    EXPECT_TRUE(prefs.OnApply());
  });
  Command(*frame, ID_PREFERENCES);
  EXPECT_EQ(dialogs.Boxes().back().text,
            "Notice: The trac limit is larger than default 8h, maybe lower GUI performance.");
  EXPECT_EQ(platform::GetPrivateProfileString("OPTIONS", "TRACLIMIT", "", 32, settings), "12");
  EXPECT_EQ(platform::GetPrivateProfileString("ENVIROMENT", "COLOR_TJ_FIX", "", 32, settings),
            "#010203");
  EXPECT_EQ(frame->LiveSettings().trajectoryLimit, 12);
  // The file and console limits take effect at once, not at the next start.
  EXPECT_EQ(frame->Writer().FileLimitHours(), 3);
  EXPECT_EQ(frame->OutputPane().List(TabTextConsole).Store().Limit(), 20000u);
  cairo_surface_t* dot = cairo_image_surface_create_from_png(
      platform::JoinPath(frame->MapFolder(), "st4.png").c_str());
  ASSERT_EQ(cairo_surface_status(dot), CAIRO_STATUS_SUCCESS);
  uint32_t pixel;
  std::memcpy(&pixel, cairo_image_surface_get_data(dot), 4);
  EXPECT_EQ(pixel, 0xFF010203u);
  cairo_surface_destroy(dot);
}

// Through clicks: Apply makes the map choices the running program's, not only the file's.
TEST_F(ViewsWindowTest, PreferencesApplyMakesTheMapChoicesLive) {
  RealInput input;
  dialogs.FinishNextDialog(wxID_OK, [&](wxDialog& dialog) {
    dialog.Show();
    ASSERT_TRUE(RealInput::Focused(dialog));
    auto ticked = [&](int id) {
      wxWindow* control = dialog.FindWindow(id);
      if (auto* radio = dynamic_cast<wxRadioButton*>(control)) return radio->GetValue();
      return static_cast<wxCheckBox*>(control)->GetValue();
    };
    for (int id : {1061, 1120, 1138}) {
      ASSERT_TRUE(input.Click(dialog.FindWindow(id))) << id;
      ASSERT_TRUE(Pump([&] { return ticked(id); })) << id;
    }
    ASSERT_TRUE(input.Click(dialog.FindWindow(1065)));
    ASSERT_TRUE(Pump([&] { return session->mapSettings.gcj02Mode == Gcj02Always; }));
    dialog.Hide();
  });
  Command(*frame, ID_PREFERENCES);
  const MapSettings chosen{true, true, Gcj02Always};
  EXPECT_EQ(session->mapSettings, chosen);
  EXPECT_EQ(CurrentGcj02Mode(), Gcj02Always);
  EXPECT_EQ(ReadMapSettings(session->settingsFilePath), chosen);
  SetGcj02Mode(Gcj02Auto);
}

}  // namespace
