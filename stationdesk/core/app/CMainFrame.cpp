#include "stationdesk/core/app/CMainFrame.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <array>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/WindowDismiss.h"
#include "platform/WindowPlacement.h"
#include "stationdesk/config/CBaseNetwork.h"
#include "stationdesk/config/CCmdWizard.h"
#include "stationdesk/config/CPosAve.h"
#include "stationdesk/core/PumpingWait.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/app/CCustomStatusBar.h"
#include "stationdesk/core/app/CDataRecording.h"
#include "stationdesk/core/app/CDataSetting.h"
#include "stationdesk/core/app/COutputWnd.h"
#include "stationdesk/core/app/CPageAbout.h"
#include "stationdesk/core/app/CPageConnect.h"
#include "stationdesk/core/app/CQZV_configDlg.h"
#include "stationdesk/core/app/ScreenFit.h"
#include "stationdesk/core/app/StationdeskSession.h"
#include "stationdesk/core/download/CDownloadFile.h"
#include "stationdesk/views/CDialWatchView.h"
#include "stationdesk/views/CEnvionment.h"
#include "stationdesk/views/CGSVView.h"
#include "stationdesk/views/CPagePosition.h"
#include "stationdesk/views/CSNRView.h"
#include "stationdesk/views/CTrajectoryView.h"
#include "stationdesk/views/CtestView.h"
#include "stationdesk/views/MapFolder.h"
#include "stationdesk/views/MarkerImages.h"
#include "stationdesk/views/PaneDrawing.h"

namespace {

constexpr const char* kFrameTitle = "Stationdesk";
constexpr const char* kLayoutKey = "Workspace/Perspective";
constexpr const char* kApplicationLookKey = "ApplicationLook";
constexpr const char* kOutputPaneName = "output";

// Commands whose windows come with the monitoring views, the configuration dialogs and the
// download dialog are shown but disabled until those exist.
struct MenuRow {
  int id;
  const char* text;
  bool available;
};

// Each mnemonic once in the menu: Preferences, the position summary and the skins take a letter
// of their own words, since Play, Stop and the averaging hold P, S and A.
constexpr std::array<MenuRow, 18> kToolsMenu = {{
    {ID_PLAY, "Play(&P)\tCtrl+R", true},
    {ID_STOP, "Stop(&S)", true},
    {ID_CONFIG, "Config(&C)", true},
    {ID_POSITION_SUMMARY, "Show Positon Summary(&O)", true},
    {ID_PIN_OUTPUT, "Pin output(&I)", true},
    {ID_ERASE_TRAJECTORY, "Erase Trajectory(&E)", true},
    {ID_SAVE_OUTPUT, "Save Output Lists", true},
    {ID_SAVE_OPTION, "Save Option...", true},
    {ID_RINEX_CONVERTER, "RINEX Converter(&V)", true},
    {ID_PREFERENCES, "Preferences(&F)", true},
    {ID_POS_AVERAGING, "Pos averaging(&A)", true},
    {ID_COMMAND_WIZARD, "Command Wizard", true},
    {ID_DOWNLOAD_FILE, "DownloadFile(&D)", true},
    {ID_UPDATE_FIRMWARE, "UpdateFirmware(&U)", true},
    {ID_BASE_STATION_LIST, "Auto Base Station List(&B)", true},
    {ID_PHOTOTAGGER, "Phototagger(&G)", true},
    {ID_DATA_RECORDING, "DataRecording(&W)", true},
    {ID_RESTORE_LAYOUT, "Restore Layout(&R)", true},
}};

struct SkinRow {
  int id;
  const char* text;
};

constexpr std::array<SkinRow, 11> kSkins = {{
    {205, "Windows 2000"},
    {206, "Office XP"},
    {207, "Windows XP"},
    {208, "Office 2003"},
    {209, "Visual Studio 2005"},
    {210, "Visual Studio 2008"},
    {215, "Office 2007 (Blue Style)"},
    {216, "Office 2007 (Black Style)"},
    {217, "Office 2007 (Silver Style)"},
    {218, "Office 2007 (Aqua Style)"},
    {219, "Windows 7"},
}};

struct ToolRow {
  int id;  // 0: separator
  const char* label;
  const char* art;
};

const ToolRow kToolbar[] = {
    {ID_PLAY, "Play", wxART_GO_FORWARD},
    {ID_STOP, "Stop", wxART_CROSS_MARK},
    {0, nullptr, nullptr},
    {ID_CONFIG, "Config", wxART_EXECUTABLE_FILE},
    {ID_PREFERENCES, "Preferences", wxART_HELP_SETTINGS},
    {ID_RESTORE_LAYOUT, "Layout", wxART_UNDO},
    {ID_POSITION_SUMMARY, "Position", wxART_LIST_VIEW},
    {ID_GOOGLE_MAP, "Google", wxART_GO_HOME},
    {ID_BAIDU_MAP, "Baidu", wxART_GOTO_LAST},
    {0, nullptr, nullptr},
    {ID_BASE_STATION_LIST, "Bases", wxART_REPORT_VIEW},
    {ID_PIN_OUTPUT, "Pin", wxART_GO_DOWN},
    {ID_ERASE_TRAJECTORY, "Erase", wxART_DELETE},
    {ID_DATA_RECORDING, "Recording", wxART_HARDDISK},
    {ID_RINEX_CONVERTER, "RINEX", wxART_NEW},
    {ID_POS_AVERAGING, "Averaging", wxART_FIND},
    {ID_DOWNLOAD_FILE, "Download", wxART_GO_DIR_UP},
    {ID_UPDATE_FIRMWARE, "Firmware", wxART_FLOPPY},
    {ID_PHOTOTAGGER, "Photos", wxART_NORMAL_FILE},
    {ID_APP_ABOUT, "About", wxART_INFORMATION},
};

bool Available(int id) {
  for (const MenuRow& row : kToolsMenu)
    if (row.id == id) return row.available;
  return true;
}

std::string TextOf(const LinkMessage& message) {
  if (const std::string* text = message.PayloadAs<std::string>()) return *text;
  if (message.shared) return *static_cast<const std::string*>(message.shared);
  return {};
}

}  // namespace

namespace {

constexpr long kUiUpdateIntervalMs = 100;
// The size the main window wishes for; a smaller screen gets all of its work area.
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 860;
// What a stored layout must leave the map in the middle, in each direction.
constexpr int kKeepMiddle = 200;

ScreenRect ToScreenRect(const wxRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

// The screen's part that the desktop's panels leave to windows, of the screen the window is on
// (the first one before the window exists).
ScreenRect WorkAreaOf(const wxWindow* window) {
  const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
  return ToScreenRect(
      wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea());
}

}  // namespace

CMainFrame::CMainFrame(StationdeskSession& session)
    : session_(session),
      writer_(session.clock, session.settingsFilePath, session.settings.fileLimit,
              session.links.connection, session.links.recording),
      writerThread_(
          [this](platform::Message& message) { return FrameWorkerThreadProc(writer_, message); }),
      commandPort_(*this),
      liveSettings_(session.settings) {
  writer_.SetDownload(&session_.download.Writer());
  session_.sink.SetWriter(&writerThread_);
  // The menu and toolbar states are asked of every window whenever the loop idles, which a
  // streaming receiver and the map page make it do hundreds of times a second; ten times a second
  // is as prompt to the eye.
  wxUpdateUIEvent::SetUpdateInterval(kUiUpdateIntervalMs);
  const ScreenRect first = CentredIn(kFrameWidth, kFrameHeight, WorkAreaOf(nullptr));
  Create(nullptr, wxID_ANY, kFrameTitle, wxPoint(first.x, first.y),
         wxSize(first.width, first.height));
  // Under a window manager the toolkit would first realise the frame at its bare request (a
  // pixel or two) to learn the decorations, and lay the menu bar and toolbar out in it.
  m_deferShow = false;
  OnCreate();
}

CMainFrame::~CMainFrame() {
  session_.sink.RemoveTarget(LinkTarget::MainFrame);
  session_.sink.SetWriter(nullptr);
  writerThread_.PostQuit();
  writerThread_.Join();
  RemoveEventHandler(&dockPaintFilter_);
  aui_.UnInit();
  session_.configContext.showModeDialog = nullptr;
}

void CMainFrame::OnCreate() {
  applicationLook_ =
      static_cast<int>(LayoutConfig()->ReadLong(kApplicationLookKey, kDefaultApplicationLook));
  aui_.SetManagedWindow(this);
  PushEventHandler(&dockPaintFilter_);
  CreateMenuBar();
  CreateToolBarButtons();
  statusBar_ = new CCustomStatusBar(this);
  SetStatusBar(statusBar_);
  // Every pane shows the link: the menus' and tools' help texts would blank "Comm ".
  SetStatusBarPane(-1);
  paneColours_.fill(PaneColour::Red);
  CreateDockingWindows();
  RegisterMessages();
  BindCommands();
  OnApplicationLook(applicationLook_);
}

void CMainFrame::CreateMenuBar() {
  auto* tools = new wxMenu;
  for (const MenuRow& row : kToolsMenu) {
    bool checkable = row.id == ID_PLAY || row.id == ID_STOP || row.id == ID_PIN_OUTPUT ||
                     row.id == ID_DATA_RECORDING || row.id == ID_POSITION_SUMMARY ||
                     row.id == ID_BASE_STATION_LIST;
    if (checkable)
      tools->AppendCheckItem(WxId(row.id), row.text);
    else
      tools->Append(WxId(row.id), row.text);
    tools->Enable(WxId(row.id), row.available);
  }
  auto* skins = new wxMenu;
  for (const SkinRow& skin : kSkins) skins->AppendRadioItem(skin.id, skin.text);
  tools->AppendSubMenu(skins, "Skin(&K)");
  auto* map = new wxMenu;
  map->AppendCheckItem(WxId(ID_GOOGLE_MAP), "Google Map(&G)");
  map->AppendCheckItem(WxId(ID_BAIDU_MAP), "Baidu Map(&B)");
  auto* help = new wxMenu;
  help->Append(WxId(ID_APP_ABOUT), "About Stationdesk(&A)...");
  auto* bar = new wxMenuBar;
  bar->Append(tools, "Tools(&T)");
  bar->Append(map, "Map(&M)");
  bar->Append(help, "Help(&H)");
  SetMenuBar(bar);
}

void CMainFrame::CreateToolBarButtons() {
  wxToolBar* toolbar = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_TEXT, WxId(IDW_TOOLBAR));
  for (const ToolRow& row : kToolbar) {
    if (row.id == 0) {
      toolbar->AddSeparator();
      continue;
    }
    bool checkable =
        row.id == ID_PLAY || row.id == ID_STOP || row.id == ID_GOOGLE_MAP || row.id == ID_BAIDU_MAP;
    wxItemKind kind = checkable ? wxITEM_CHECK : wxITEM_NORMAL;
    toolbar->AddTool(WxId(row.id), row.label, wxArtProvider::GetBitmap(row.art, wxART_TOOLBAR),
                     row.label, kind);
    toolbar->EnableTool(WxId(row.id), Available(row.id));
  }
  toolbar->Realize();
}

void CMainFrame::CreateDockingWindows() {
  position_ = new CPagePosition(this, session_.sink);
  dataRecording_ = new CDataRecording(this, session_.links);
  config_ = new CQZV_configDlg(this, session_.links, session_.clock, session_.settingsFilePath,
                               session_.demoFile);
  session_.configContext.showModeDialog = [this](wxTopLevelWindow& dialog) {
    ShowBesideConfig(dialog);
  };
  config_->PageConnect().CreateModeDialogs(session_.configContext);
  config_->CreateModelPages(session_.builtInModel, session_.receiverPagesContext);
  posAve_ = new CPosAve(this, session_.configContext);
  baseNetwork_ = new CBaseNetwork(this, session_.configContext);
  commandWizard_ =
      new CCmdWizard(this, session_.configContext, *posAve_, session_.settingsFilePath);
  view_ = new CtestView(this, session_.sink, session_.mapSettings, session_.mapFolder);
  view_->SetPositionFixHandler([this](const MapTrackData& fix) {
    posAve_->OnPositionFix(fix.latitude, fix.longitude, fix.height, fix.undulation);
  });
  aui_.AddPane(view_, wxAuiPaneInfo().Name("view").CenterPane());
  output_ = new COutputWnd(this, static_cast<size_t>(std::max(1, session_.settings.outputLimit)),
                           commandPort_, session_.clock, session_.links.recording, session_.sink,
                           session_.settingsFilePath);
  aui_.AddPane(output_, wxAuiPaneInfo()
                            .Name(kOutputPaneName)
                            .Caption("Text Console")
                            .Bottom()
                            .BestSize(400, 400)
                            .MinSize(200, 380)
                            .Gripper()
                            .CloseButton(false)
                            .MaximizeButton());
  CreateWatchPanes();
  wxString perspective;
  bool stored = LayoutConfig()->Read(kLayoutKey, &perspective) && !perspective.empty();
  // A layout stored on a bigger screen is made to fit this one.
  if (stored) {
    const wxSize client = GetClientSize();
    aui_.LoadPerspective(
        wxString::FromUTF8(FittedLayout(perspective.utf8_string(), client.GetWidth(),
                                        client.GetHeight(), kKeepMiddle, WorkAreaOf(this))));
  }
  aui_.Update();
  // The default layout opens the console at its full height; afterwards it may be made smaller.
  aui_.GetPane(kOutputPaneName).MinSize(200, 120);
  aui_.Update();
}

std::string CMainFrame::MapFolder() const {
  return ::MapFolder();
}

// The panes draw with sizes from the primary screen's height.
void CMainFrame::CreateWatchPanes() {
  LinkControl& links = session_.links;
  const int screenHeight = wxDisplay(0u).GetGeometry().GetHeight();
  paneContext_.reset(new WatchPaneContext{
      links.state, session_.clock, session_.sink, liveSettings_,
      [&links] { return links.SerialLinkOpen(); },
      [&links](const std::string& command) { links.serial->SendText(command); },
      pane_drawing::ScreenScale(screenHeight)});
  skyPlot_ = new CGSVView(this, *paneContext_);
  signal_ = new CSNRView(this, *paneContext_);
  heading_ = new CDirectWatchView(this, *paneContext_, WatchPane::Heading);
  speed_ = new CSpeedWatchView(this, *paneContext_, WatchPane::Speed);
  altitude_ = new CHeightWatchView(this, *paneContext_, WatchPane::Altitude);
  clock_ = new CTimeWatchView(this, *paneContext_, WatchPane::Clock);
  trajectory_ = new CTrajectoryView(this, *paneContext_, session_.settingsFilePath);
  trajectory_->SetMapClear([this] { ClearMapTrack(); });
  trajectory_->SetShowAveraging([this] { ShowPositionAveraging(); });
  struct PaneRow {
    wxWindow* window;
    const char* name;
    const char* caption;
    int side;
    int layer, row, position, size;
  };
  // The side docks take the full height (an outer layer): below the console the four dials of
  // the right side would not get their minimum size on a screen 1000 pixels high.
  const PaneRow rows[] = {
      {trajectory_, "trajectory", "Trajectory -- (GPGGA)", wxAUI_DOCK_BOTTOM, 0, 0, 1, 400},
      {skyPlot_, "skyplot", "Skyplot -- (GPGSV)", wxAUI_DOCK_LEFT, 1, 0, 0, 400},
      {signal_, "signal", "Signal Strength -- (GPGSV/RANGEB)", wxAUI_DOCK_LEFT, 1, 0, 1, 400},
      {heading_, "heading", "Heading -- (HEADINGA/HEADINGB)", wxAUI_DOCK_RIGHT, 1, 0, 0, 300},
      {speed_, "velocity", "Velocity -- (GPVTG)", wxAUI_DOCK_RIGHT, 1, 0, 1, 300},
      {altitude_, "altitude", "Altitude -- (GPGGA)", wxAUI_DOCK_RIGHT, 1, 0, 2, 300},
      {clock_, "clock", "Time(UTC) -- (GPGGA)", wxAUI_DOCK_RIGHT, 1, 0, 3, 300},
  };
  for (const PaneRow& row : rows)
    aui_.AddPane(row.window, wxAuiPaneInfo()
                                 .Name(row.name)
                                 .Caption(row.caption)
                                 .Direction(row.side)
                                 .Layer(row.layer)
                                 .Row(row.row)
                                 .Position(row.position)
                                 .BestSize(row.size, row.size)
                                 .MinSize(120, 120)
                                 .Gripper()
                                 .CloseButton(false)
                                 .MaximizeButton());
  // A fresh map folder gets its track-dot images; the preferences rewrite them later.
  if (!EnsureTrackMarkerImages(liveSettings_.colours, MapFolder()))
    OnOutputText(static_cast<int>(OutputKind::ConsoleKept), "Failed to create png for map!");
}

std::vector<CBaseWatchView*> CMainFrame::WatchPanes() const {
  return {trajectory_, skyPlot_, signal_, heading_, speed_, altitude_, clock_};
}

void CMainFrame::ShowConfigDialog() {
  ShowOverMap(*config_);
  config_->Raise();
}

// The dialog comes once the frame is on the screen and laid out: shown before, it is placed by a
// map not yet where it will be and mapped under the frame.
void CMainFrame::ShowAtStart() {
  Show();
  platform::WhenOnScreen(*this, [this] { ShowConfigDialog(); });
}

void CMainFrame::ShowPositionAveraging() {
  ShowOverMap(*posAve_);
  posAve_->Raise();
}

void CMainFrame::ClearMapTrack() {
  session_.sink.Post(MakeLinkMessage(LinkTarget::MapView, WM_MAP_CLEAR));
}

// The menu's erase: the track, then the map's dots.
void CMainFrame::OnEraseTrajectory() {
  trajectory_->OnTrackClear();
  ClearMapTrack();
}

void CMainFrame::TogglePositionSummary() {
  if (position_->IsShown()) {
    position_->Hide();
    return;
  }
  ShowOverMap(*position_);
  position_->SetFocus();
}

// A window of the frame opens where the map is, never over the menu bar or the
// toolbar, wholly on the screen and above the frame.
void CMainFrame::ShowOverMap(wxTopLevelWindow& window) {
  if (window.IsShown()) return;
  platform::ShowAt(window, [this](const wxTopLevelWindow& shown) {
    const wxPoint map = view_->GetScreenPosition();
    const wxSize size = shown.GetSize();
    const ScreenRect place =
        KeptInside({map.x, map.y, size.GetWidth(), size.GetHeight()}, WorkAreaOf(this));
    return wxPoint(place.x, place.y);
  });
}

// The base and rover dialogs show themselves when the receiver's settings come, mostly while the
// Config dialog is open: beside Config and clear of it, below the frame's bars and above the
// frame, so that neither covers what the user clicks in the other. Where the screen has no room
// beside Config, or Config is closed, the dialog keeps the place it had, and one already shown
// stays where the user left it.
void CMainFrame::ShowBesideConfig(wxTopLevelWindow& window) {
  if (window.IsShown()) return;
  const auto besideConfig = [this](const wxTopLevelWindow& shown) {
    const wxRect config = config_->GetScreenRect();
    const wxSize size = shown.GetSize();
    return BesideOf({config.x, config.y, config.width, config.height}, size.GetWidth(),
                    size.GetHeight(), view_->GetScreenPosition().y, WorkAreaOf(this));
  };
  if (!config_->IsShown() || !besideConfig(window)) {
    window.Show();
    return;
  }
  platform::ShowAt(window, [besideConfig](const wxTopLevelWindow& shown) {
    const std::optional<ScreenRect> place = besideConfig(shown);
    return place ? wxPoint(place->x, place->y) : shown.GetPosition();
  });
}

// The frame and each pane or map the window covered draw that part again.
void CMainFrame::OnPreferences() {
  const ColourTable before = liveSettings_.colours;
  CEnvionment dialog(this, liveSettings_, session_.mapSettings, session_.settingsFilePath,
                     MapFolder());
  platform::RunModal(dialog);
  if (liveSettings_.colours != before) view_->ReloadMarkerImages();
  writer_.SetFileLimitHours(liveSettings_.fileLimit);
  output_->SetOutputLimit(static_cast<size_t>(std::max(1, liveSettings_.outputLimit)));
  for (CBaseWatchView* pane : WatchPanes()) pane->Refresh(false);
}

// A streaming receiver sends dozens of lines a second; the console takes them at most five
// times a second, each time all that came meanwhile, instead of waking the window per line.
void CMainFrame::ShowQueuedOutput() {
  constexpr int kOutputPaceMs = 200;
  const auto lines = session_.sink.TakeOutput();
  if (lines.empty()) return;
  output_->BeginBatch();
  for (const auto& [kind, text] : lines) OnOutputText(kind, text);
  output_->EndBatch();
  outputPace_.StartOnce(kOutputPaceMs);
}

void CMainFrame::RegisterMessages() {
  outputPace_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowQueuedOutput(); });
  bridge_ = std::make_unique<platform::MessageBridge>(*this);
  bridge_->Register(WM_OUTPUT_TEXT, [this](platform::Message& message) -> intptr_t {
    LinkMessage* link = LinkMessageOf(message);
    if (link && link->wParam == WxLinkSink::kOutputBatch) {
      ShowQueuedOutput();
    } else if (link) {
      // A sent text comes after the posted ones still waiting for their take.
      ShowQueuedOutput();
      OnOutputText(static_cast<int>(link->wParam), TextOf(*link));
    }
    return 0;
  });
  bridge_->Register(WM_LINK_STATUS, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message))
      OnLinkStatus(static_cast<int>(link->wParam), link->lParam, TextOf(*link));
    return 0;
  });
  bridge_->Register(WM_ASK_ENABLE_GGA, [this](platform::Message&) -> intptr_t {
    OnAskEnableGga();
    return 0;
  });
  session_.sink.SetTarget(LinkTarget::MainFrame, bridge_->GetTarget());
  CreateDownloadWindow();
  for (const std::string& note : session_.settings.unreadable)
    OnOutputText(static_cast<int>(OutputKind::Log), note);
  const MapFolderFill& fill = session_.mapFolderFill;
  if (!fill.ok)
    OnOutputText(
        static_cast<int>(OutputKind::Log),
        "Failed to prepare the map folder " + session_.mapFolder + ": " + fill.error + "\r\n");
  view_->OnInitialUpdate();
}

// The download window lives hidden as long as the frame; the frame passes it the protocol's
// messages.
void CMainFrame::CreateDownloadWindow() {
  download_ = new CDownloadFile(this, session_.download.Context(), session_.download.deleteIdle,
                                session_.settingsFilePath, session_.programFolder);
  for (unsigned id : {WM_FILE_LIST_ENTRY, WM_FILE_ALIAS_UPDATE, WM_DOWNLOAD_STATUS,
                      WM_DOWNLOAD_PROGRESS, WM_DELETE_FILES_DONE, WM_DOWNLOAD_RUN_ENDED})
    bridge_->Register(id, [this](platform::Message& message) -> intptr_t {
      if (LinkMessage* link = LinkMessageOf(message)) download_->HandleLinkMessage(*link);
      return 0;
    });
  bridge_->Register(WM_DATALOG_STATE, [this](platform::Message& message) -> intptr_t {
    if (LinkMessage* link = LinkMessageOf(message)) OnDatalogState(*link);
    return 0;
  });
}

// The download window shows the medium and free space the message carries; the recording page
// shows the logging state the data thread kept before posting it.
void CMainFrame::OnDatalogState(const LinkMessage& message) {
  download_->HandleLinkMessage(message);
  dataRecording_->UpdateStatus(session_.download.Datalog());
}

void CMainFrame::BindCommands() {
  auto on = [this](int id, auto handler) {
    Bind(
        wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, WxId(id));
  };
  LinkControl& links = session_.links;
  on(ID_PLAY, [this] { config_->PageConnect().OnApply(); });
  on(ID_STOP, [&links] { links.OnStop(); });
  on(ID_CONFIG, [this] { ShowConfigDialog(); });
  on(ID_POS_AVERAGING, [this] { ShowPositionAveraging(); });
  on(ID_COMMAND_WIZARD, [this] {
    ShowOverMap(*commandWizard_);
    commandWizard_->Raise();
  });
  on(ID_BASE_STATION_LIST, [this] {
    if (baseNetwork_->IsShown()) {
      baseNetwork_->Hide();
      return;
    }
    ShowOverMap(*baseNetwork_);
    baseNetwork_->OnBnClickedRefresh();
  });
  on(ID_PIN_OUTPUT, [this] { output_->ToggleAutoScroll(); });
  on(ID_SAVE_OUTPUT, [this] { OnSaveOutput(); });
  on(ID_SAVE_OPTION, [this] { OnSaveOption(); });
  on(ID_RINEX_CONVERTER, [this] { OnRinexConverter(); });
  on(ID_UPDATE_FIRMWARE, [this] { OnUpdateFirmware(); });
  on(ID_PHOTOTAGGER, [this] { OnPhototagger(); });
  on(ID_DATA_RECORDING, [this] { ToggleDataRecording(); });
  on(ID_RESTORE_LAYOUT, [this] { OnRestoreLayout(); });
  on(ID_DOWNLOAD_FILE, [this] {
    ShowOverMap(*download_);
    download_->Raise();
    download_->Controller().Refresh();
  });
  on(ID_APP_ABOUT, [this] { OnAbout(); });
  on(ID_POSITION_SUMMARY, [this] { TogglePositionSummary(); });
  on(ID_ERASE_TRAJECTORY, [this] { OnEraseTrajectory(); });
  on(ID_PREFERENCES, [this] { OnPreferences(); });
  on(ID_GOOGLE_MAP, [this] { view_->OnGoogleMap(); });
  on(ID_BAIDU_MAP, [this] { view_->OnBaiduMap(); });
  for (const SkinRow& skin : kSkins) on(skin.id, [this, id = skin.id] { OnApplicationLook(id); });

  Bind(
      wxEVT_UPDATE_UI, [&links](wxUpdateUIEvent& e) { e.Check(links.runRequested.load()); },
      WxId(ID_PLAY));
  Bind(
      wxEVT_UPDATE_UI, [&links](wxUpdateUIEvent& e) { e.Check(!links.runRequested.load()); },
      WxId(ID_STOP));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(!output_->AutoScroll()); },
      WxId(ID_PIN_OUTPUT));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(dataRecording_->IsShown()); },
      WxId(ID_DATA_RECORDING));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(baseNetwork_->IsShown()); },
      WxId(ID_BASE_STATION_LIST));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(position_->IsShown()); },
      WxId(ID_POSITION_SUMMARY));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(view_->GoogleChecked()); },
      WxId(ID_GOOGLE_MAP));
  Bind(
      wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(view_->BaiduChecked()); },
      WxId(ID_BAIDU_MAP));
  Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& e) {
    output_->ResetListFonts();
    e.Skip();
  });
}

// The trajectory pane first, then the map; a pane not there yet drops its message.

void CMainFrame::OnOutputText(int kind, const std::string& text) {
  switch (static_cast<OutputKind>(kind)) {
    case OutputKind::ConsoleKept:
    case OutputKind::Console:
      output_->AddTextLine(text);
      break;
    case OutputKind::TrackInfoKept:
    case OutputKind::TrackInfo:
      output_->AddTrackLine(text);
      break;
    case OutputKind::LogKept:
    case OutputKind::Log:
      output_->AddLogLine(text);
      break;
    case OutputKind::EllipsisMark:
      output_->AddTextLine("...");
      break;
  }
}

void CMainFrame::OnLinkStatus(int field, int64_t value, const std::string& text) {
  if (field == static_cast<int>(LinkStatusField::StatusText)) {
    statusBar_->SetStatusText(wxString::FromUTF8(text), CCustomStatusBar::kIconPanes);
    return;
  }
  bool connected = ApplyLinkStatus(field, value, paneColours_);
  statusBar_->SetColours(paneColours_);
  if (connected) config_->PageConnect().OnLinkConnected();
}

// The look itself is the desktop's; the chosen style is kept for the next start.
void CMainFrame::OnApplicationLook(int id) {
  applicationLook_ = id;
  if (wxMenuItem* item = GetMenuBar()->FindItem(WxId(id))) item->Check(true);
  output_->ResetListFonts();
  Refresh();
  LayoutConfig()->Write(kApplicationLookKey, static_cast<long>(id));
}

void CMainFrame::OnAskEnableGga() {
  int answer = platform::MessageBox(
      this,
      "Are you sure to valid [log gpgga]  for position averaging? [Yes] to continue, [No] to quit.",
      "Stationdesk", platform::MB_YESNO);
  LinkControl& links = session_.links;
  if (answer != platform::IDYES) {
    posAve_->OnBnClickedStop();
    return;
  }
  if (links.SerialLinkOpen()) links.serial->SendText("log gpgga ontime 1\r\n");
  links.state.averagingIdleCycles = 0;
  links.state.averagingRequested = true;
}

void CMainFrame::OnSaveOutput() {
  std::vector<std::pair<OutputTab, SaveResult>> results;
  for (OutputTab tab : {TabTextConsole, TabTrackInfo, TabLog})
    results.emplace_back(tab, output_->SaveListToFile(tab));
  platform::MessageBox(this, SaveSummaryText(results), "", platform::MB_OK);
}

void CMainFrame::OnSaveOption() {
  if (session_.links.AnyRequest()) {
    platform::MessageBox(this, "Please close the Connection and try again!", "", platform::MB_OK);
    return;
  }
  CDataSettingDialog dialog(this, session_.links.recording, session_.clock,
                            session_.settingsFilePath);
  platform::RunModal(dialog);
}

void CMainFrame::OnAbout() {
  CPageAbout about(this, session_.links, session_.programFolder);
  platform::RunModal(about);
}

void CMainFrame::OnUpdateFirmware() {
  CPageAbout about(this, session_.links, session_.programFolder);
  about.OnUpdateFirmware();
}

void CMainFrame::OnRinexConverter() {
  if (!platform::StartDetached({platform::JoinPath(session_.programFolder, "obsmill")}))
    platform::MessageBox(this, "Obsmill.exe Start Failed.", "", platform::MB_OK);
}

void CMainFrame::OnPhototagger() {
  platform::StartDetached({platform::JoinPath(session_.programFolder, "phototagger")});
}

void CMainFrame::OnRestoreLayout() {
  session_.layoutReset = true;
  platform::MessageBox(this, "Success!It will be restore after restart.", "", platform::MB_OK);
}

void CMainFrame::ToggleDataRecording() {
  if (dataRecording_->IsShown()) {
    dataRecording_->Hide();
    return;
  }
  ShowOverMap(*dataRecording_);
  dataRecording_->SetFocus();
  dataRecording_->SetStatusPolling(true);
}

std::unique_ptr<wxFileConfig> CMainFrame::LayoutConfig() const {
  return std::make_unique<wxFileConfig>("Zelmor-GNSS", "", wxString::FromUTF8(session_.layoutFile),
                                        "", wxCONFIG_USE_LOCAL_FILE);
}

void DropStoredLayout(const std::string& layoutFile) {
  wxFileConfig config("Zelmor-GNSS", "", wxString::FromUTF8(layoutFile), "",
                      wxCONFIG_USE_LOCAL_FILE);
  config.DeleteEntry(kLayoutKey);
}

void CMainFrame::SaveLayout() {
  LayoutConfig()->Write(kLayoutKey, aui_.SavePerspective());
}

// Every thread is told to end and waited for (bounded, handling messages meanwhile), so no
// worker outlives what it uses.
void CMainFrame::OnClose(wxCloseEvent&) {
  if (closing_) return;
  closing_ = true;
  LinkControl& links = session_.links;
  links.OnStop();
  links.appExitEvent.Set();
  writerThread_.Post(WM_WRITER_QUIT);
  if (session_.DataThreadRunning()) WaitPumpingMessages(links.dataThreadDoneEvent);
  WaitPumpingMessages(writerThread_.Finished());
  SaveLayout();
  Destroy();
}

bool CMainFrame::CommandLinePort::SerialLinkOpen() const {
  return frame_.session_.links.SerialLinkOpen();
}

void CMainFrame::CommandLinePort::SendBytes(const std::string& bytes) {
  // Typed text goes out in the receiver's 8-bit code page, as every command does.
  frame_.session_.links.serial->SendText(bytes);
}

void CMainFrame::CommandLinePort::RequestFlush() {
  frame_.session_.links.recording.flushPending = true;
  frame_.writerThread_.Post(WM_WRITER_FLUSH);
}

int CMainFrame::CommandLinePort::DownloadByName(const std::string&, const std::string& rest) {
  return frame_.download_ ? frame_.download_->DownloadByName(rest) : -1;
}

bool CMainFrame::CommandLinePort::StopDownload() {
  if (!frame_.download_) return false;
  frame_.download_->StopDownload(false);
  return true;
}

void CMainFrame::CommandLinePort::EchoToConsole(const std::string& line) {
  frame_.OnOutputText(static_cast<int>(OutputKind::ConsoleKept), line);
}

void CMainFrame::CommandLinePort::ShowMessage(std::string_view text) {
  platform::MessageBox(&frame_, std::string(text), "", platform::MB_OK);
}
