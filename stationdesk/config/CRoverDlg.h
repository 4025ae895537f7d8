#pragma once
// "Rover Mode": the logs of each receiver port (COM1, COM2, USB, FILE) on one tab each, read back
// from the receiver and sent back as changes. Modeless and hidden until a rover read-back
// completes.

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>

#include <array>
#include <memory>

#include "platform/MessageBridge.h"
#include "stationdesk/config/CRovelTabLog.h"
#include "stationdesk/config/ConfigDialogContext.h"
#include "stationdesk/config/ReadbackWait.h"

class CRoverDlg : public wxDialog {
 public:
  CRoverDlg(wxWindow* parent, ConfigDialogContext& context);
  ~CRoverDlg() override;

  void OnBnClickedReadRefresh();
  void OnBnClickedConfigSave();
  void OnBnClickedDefault();
  void OnLogListChanged();
  // Set by the connection page before its read-back: the tab follows the port of the reply.
  void SetTabSelect(bool on) { tabSelect_ = on; }

  bool Waiting() const { return wait_.Waiting(); }
  // The link came up again: the pages no longer stand for the receiver's logs until the next
  // read-back ends.
  void MarkSettingsUnread() { wait_.MarkUnread(); }
  wxNotebook& Tabs() { return *tabs_; }
  CRovelTabLog& Page(size_t port) { return *pages_[port]; }

 private:
  ConfigDialogContext& context_;
  std::unique_ptr<platform::MessageBridge> bridge_;
  wxNotebook* tabs_ = nullptr;
  std::array<CRovelTabLog*, 4> pages_{};
  wxRadioButton* recordAuto_ = nullptr;
  wxRadioButton* recordManual_ = nullptr;
  bool tabSelect_ = false;
  ReadbackWait wait_;
};
