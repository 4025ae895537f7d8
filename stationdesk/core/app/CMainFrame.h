#pragma once
// Stationdesk's one top-level window: the docking panes, the menu, the toolbar, the status bar,
// the modeless dialogs and the file-writer thread, which it starts first and ends last.

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/CoverRepaint.h"
#include "platform/MessageBridge.h"
#include "platform/ThreadQueue.h"
#include "stationdesk/core/app/CFileWriter.h"
#include "stationdesk/core/app/CommandLineRunner.h"
#include "stationdesk/core/app/DockPaintFilter.h"
#include "stationdesk/core/app/StatusTexts.h"
#include "stationdesk/views/WatchPaneContext.h"

class CBaseWatchView;
class CDialWatchView;
class CCustomStatusBar;
class CDataRecording;
class CDownloadFile;
class CGSVView;
class COutputWnd;
class CPagePosition;
class CQZV_configDlg;
class CSNRView;
class CTrajectoryView;
class CtestView;
class StationdeskSession;
class wxFileConfig;
struct LinkMessage;

class CBaseNetwork;
class CCmdWizard;
class CPosAve;

class CMainFrame : public wxFrame {
 public:
  static constexpr int kDefaultApplicationLook = 216;

  explicit CMainFrame(StationdeskSession& session);
  ~CMainFrame() override;

  // WM_OUTPUT_TEXT from any thread ends here; kind is an OutputKind.
  void OnOutputText(int kind, const std::string& text);
  // WM_LINK_STATUS.
  void OnLinkStatus(int field, int64_t value, const std::string& text);
  void OnApplicationLook(int id);
  // "Config(&C)", and the start-up's showing of the configuration dialog: over the map.
  void ShowConfigDialog();
  // The program's start: the frame, then the Config dialog over it.
  void ShowAtStart();
  // WM_ASK_ENABLE_GGA: no GGA came for the position averaging.
  void OnAskEnableGga();
  // WM_DATALOG_STATE: the receiver answered "showconfig datalog".
  void OnDatalogState(const LinkMessage& message);

  COutputWnd& OutputPane() { return *output_; }
  CCustomStatusBar& StatusBar() { return *statusBar_; }
  CQZV_configDlg& ConfigDialog() { return *config_; }
  CPosAve& PosAve() { return *posAve_; }
  CBaseNetwork& BaseNetwork() { return *baseNetwork_; }
  CCmdWizard& CommandWizard() { return *commandWizard_; }
  CtestView& MapView() { return *view_; }
  CDataRecording& DataRecording() { return *dataRecording_; }
  wxAuiManager& Docking() { return aui_; }
  int ApplicationLook() const { return applicationLook_; }
  const CFileWriter& Writer() const { return writer_; }
  bool WriterEnded() const { return writerThread_.Finished().IsSet(); }
  CGSVView& SkyPlot() { return *skyPlot_; }
  CSNRView& SignalStrength() { return *signal_; }
  CTrajectoryView& Trajectory() { return *trajectory_; }
  CPagePosition& PositionSummary() { return *position_; }
  // The seven monitoring panes in caption order.
  std::vector<CBaseWatchView*> WatchPanes() const;
  // The settings the preferences change while the program runs.
  AppSettings& LiveSettings() { return liveSettings_; }
  // Where the map pages and their marker images live.
  std::string MapFolder() const;

 private:
  class CommandLinePort : public ICommandLinePort {
   public:
    explicit CommandLinePort(CMainFrame& frame) : frame_(frame) {}
    bool SerialLinkOpen() const override;
    void SendBytes(const std::string& bytes) override;
    void RequestFlush() override;
    int DownloadByName(const std::string& command, const std::string& rest) override;
    bool StopDownload() override;
    void EchoToConsole(const std::string& line) override;
    void ShowMessage(std::string_view text) override;

   private:
    CMainFrame& frame_;
  };

  void OnCreate();
  void CreateMenuBar();
  void CreateToolBarButtons();
  void CreateDockingWindows();
  void RegisterMessages();
  void BindCommands();
  void OnClose(wxCloseEvent& event);
  void OnSaveOutput();
  void OnSaveOption();
  void OnAbout();
  void OnUpdateFirmware();
  void OnRinexConverter();
  void OnPhototagger();
  void OnRestoreLayout();
  void CreateDownloadWindow();
  void ToggleDataRecording();
  void CreateWatchPanes();
  void TogglePositionSummary();
  void ShowOverMap(wxTopLevelWindow& window);
  void ShowBesideConfig(wxTopLevelWindow& window);
  void OnEraseTrajectory();
  void OnPreferences();
  void ClearMapTrack();
  void ShowPositionAveraging();
  void SaveLayout();
  void ShowQueuedOutput();
  std::unique_ptr<wxFileConfig> LayoutConfig() const;

  StationdeskSession& session_;
  CFileWriter writer_;
  platform::ThreadQueue writerThread_;
  CommandLinePort commandPort_;
  wxAuiManager aui_;
  DockPaintFilter dockPaintFilter_{aui_};
  platform::CoverRepaint coverRepaint_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  wxTimer outputPace_;
  COutputWnd* output_ = nullptr;
  CCustomStatusBar* statusBar_ = nullptr;
  CDataRecording* dataRecording_ = nullptr;
  CPosAve* posAve_ = nullptr;
  CBaseNetwork* baseNetwork_ = nullptr;
  CCmdWizard* commandWizard_ = nullptr;
  CDownloadFile* download_ = nullptr;
  CQZV_configDlg* config_ = nullptr;
  AppSettings liveSettings_;
  std::unique_ptr<WatchPaneContext> paneContext_;
  CGSVView* skyPlot_ = nullptr;
  CSNRView* signal_ = nullptr;
  // The design's CDirectWatchView, CSpeedWatchView, CHeightWatchView and CTimeWatchView.
  CDialWatchView* heading_ = nullptr;
  CDialWatchView* speed_ = nullptr;
  CDialWatchView* altitude_ = nullptr;
  CDialWatchView* clock_ = nullptr;
  CTrajectoryView* trajectory_ = nullptr;
  CPagePosition* position_ = nullptr;
  CtestView* view_ = nullptr;
  LinkPaneColours paneColours_{};
  int applicationLook_ = kDefaultApplicationLook;
  bool closing_ = false;
};

// "Restore Layout" at the end of the program: the next start uses the default layout.
void DropStoredLayout(const std::string& layoutFile);
