#pragma once
// Logfetcher's main dialog: the port and speed boxes, Start, the progress field and the 1 s timer
// that drives the bring-up; it owns the link objects and the download window.

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "logfetcher/BaudBringUp.h"
#include "logfetcher/IBringUpView.h"
#include "logfetcher/LogfetcherDownload.h"
#include "logfetcher/LogfetcherLinkSink.h"
#include "logfetcher/LogfetcherLinks.h"
#include "platform/MessageBridge.h"
#include "platform/RealClock.h"

class CDownloadFile;
class wxButton;
class wxChoice;
class wxComboBox;
class wxTextCtrl;

// Control ids of dialog 102.
enum LogfetcherDlgId : int {
  IDC_DOWNLOAD_START = 1000,
  IDC_DOWNLOAD_SPEED = 1001,
  IDC_STOP_SERIAL = 1002,
  IDC_SHOW_DOWNLOAD = 1003,
  IDC_DOWNLOAD_PORT = 1004,
  IDC_PROGRESS_INFO = 1006,
  // "&About Logfetcher..." (string 101): GTK dialogs have no system menu, so it sits in the
  // dialog's context menu.
  IDM_ABOUTBOX = 101,
};

class CLogfetcherDlg : public wxDialog, private IBringUpView {
 public:
  static constexpr int kTimerId = 10;
  static constexpr int kTimerPeriodMs = 1000;
  static constexpr int kWriterWaitMs = 10000;

  // settingsFile: the shared settings file; programFolder: where obsmill lies.
  explicit CLogfetcherDlg(wxWindow* parent = nullptr, std::string settingsFile = {},
                          std::string programFolder = {});
  ~CLogfetcherDlg() override;

  // Shows the dialog as the program does: not modally, so that the download window, a window
  // of its own, takes clicks and keys too (a modal dialog's grab keeps every input from the
  // other windows). `ended` runs once the dialog has closed.
  void ShowAsProgram(std::function<void()> ended);

  LogfetcherLinks& Links() { return *links_; }
  BaudBringUp& BringUp() { return *bringUp_; }
  CDownloadFile* DownloadWindow() const { return download_; }

  // The port box is filled again (also on every drop-down).
  void ProbeComPorts();

 private:
  void CreateControls();
  void BindMessages();
  void OnBnClickedStart(wxCommandEvent& event);
  void OnStopSerial(wxCommandEvent& event);
  void OnShowDownload(wxCommandEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnAbout(wxCommandEvent& event);
  void OnPortDropDown(wxCommandEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnCancelButton(wxCommandEvent& event);
  void OnCancel();
  void WaitForWriter();
  void EndLinks();

  intptr_t OnPortState(platform::Message& message);
  intptr_t OnProgressInfo(platform::Message& message);
  intptr_t OnUsbLink(platform::Message& message);
  intptr_t OnThreadMessageBox(platform::Message& message);

  // IBringUpView
  void ShowProgress(const std::string& text) override;
  void AppendProgressDot() override;
  void SetBusy(bool busy) override;
  void ShowDownloadWindow(bool refresh) override;
  void HideDownloadWindow() override;
  int Message(const std::string& text, const std::string& caption, unsigned type) override;

  platform::RealClock clock_;
  LogfetcherLinkSink sink_;
  platform::MessageBridge bridge_;
  std::unique_ptr<LogfetcherLinks> links_;
  std::unique_ptr<LogfetcherDownload> downloads_;
  std::unique_ptr<BaudBringUp> bringUp_;
  wxTimer timer_;
  wxComboBox* port_ = nullptr;
  wxChoice* speed_ = nullptr;
  wxTextCtrl* progress_ = nullptr;
  wxButton* start_ = nullptr;
  CDownloadFile* download_ = nullptr;
  // A box of a thread that is still open is not shown a second time meanwhile.
  std::set<std::string> threadBoxes_;
  bool closing_ = false;
  std::function<void()> ended_;
};
