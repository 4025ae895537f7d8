#pragma once
// Stationdesk's one top-level window: the docking panes, the menu, the toolbar, the status bar,
// the modeless dialogs and the file-writer thread, which it starts first and ends last.

#include <wx/aui/aui.h>
#include <wx/frame.h>

#include <memory>
#include <string>

#include "platform/MessageBridge.h"
#include "platform/ThreadQueue.h"
#include "stationdesk/core/app/CFileWriter.h"
#include "stationdesk/core/app/CommandLineRunner.h"
#include "stationdesk/core/app/StatusTexts.h"

class CCustomStatusBar;
class CDataRecording;
class CDownloadFile;
class COutputWnd;
class CQZV_configDlg;
class StationdeskSession;
class wxFileConfig;
struct LinkMessage;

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
  // WM_ASK_ENABLE_GGA: no GGA came for the position averaging.
  void OnAskEnableGga();
  // WM_DATALOG_STATE: the receiver answered "showconfig datalog".
  void OnDatalogState(const LinkMessage& message);

  COutputWnd& OutputPane() { return *output_; }
  CCustomStatusBar& StatusBar() { return *statusBar_; }
  CQZV_configDlg& ConfigDialog() { return *config_; }
  CDataRecording& DataRecording() { return *dataRecording_; }
  wxAuiManager& Docking() { return aui_; }
  int ApplicationLook() const { return applicationLook_; }
  const CFileWriter& Writer() const { return writer_; }
  bool WriterEnded() const { return writerThread_.Finished().IsSet(); }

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
  void SaveLayout();
  std::unique_ptr<wxFileConfig> LayoutConfig() const;

  StationdeskSession& session_;
  CFileWriter writer_;
  platform::ThreadQueue writerThread_;
  CommandLinePort commandPort_;
  wxAuiManager aui_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  COutputWnd* output_ = nullptr;
  CCustomStatusBar* statusBar_ = nullptr;
  CDataRecording* dataRecording_ = nullptr;
  CDownloadFile* download_ = nullptr;
  CQZV_configDlg* config_ = nullptr;
  LinkPaneColours paneColours_{};
  bool dataRecordingVisible_ = false;
  int applicationLook_ = kDefaultApplicationLook;
  bool closing_ = false;
};

// "Restore Layout" at the end of the program: the next start uses the default layout.
void DropStoredLayout(const std::string& layoutFile);
