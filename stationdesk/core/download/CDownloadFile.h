#pragma once
// The download window: the receiver's file list with check boxes, Refresh, Download, Stop,
// delete on the receiver, the download folder, the partial-file view and the conversion of
// finished files. Its logic is DownloadController's; this class binds the controls to it.

#include <wx/dialog.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/MessageBridge.h"
#include "stationdesk/core/ILinkSink.h"
#include "stationdesk/core/StationdeskIds.h"
#include "stationdesk/core/download/DeleteFilesWorker.h"
#include "stationdesk/core/download/DownloadController.h"
#include "stationdesk/core/download/RinexConverter.h"

class CEditListCtrl;
class wxCheckBox;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// Stationdesk's control ids of the download window; Logfetcher's window has its own numbers
// for the same controls.
struct DownloadWindowIds {
  int dialog = 354;
  int list = 1121;
  int select = 1126;
  int view = WxId(32882);
  int autoRinex = 1141;
  int folder = 1125;
  int medium = 1127;
  int freeSpace = 1128;
  int selectAll = 1120;
  int refresh = 1122;
  int download = 1123;
  int deleteFile = 1129;
  int stop = 1124;
  int conversionText = 1144;
  int downloadBar = 1092;
  int conversionBar = 1143;
};

class CDownloadFile : public wxDialog, public IDownloadView {
 public:
  using Ids = DownloadWindowIds;

  // The window is initialised at once and stays hidden until shown.
  CDownloadFile(wxWindow* parent, DownloadContext context, std::atomic<bool>& deleteIdle,
                std::string settingsFile, std::string programFolder, Ids ids = Ids());
  ~CDownloadFile() override;

  DownloadController& Controller() { return *controller_; }
  const Ids& ControlIds() const { return ids_; }
  CEditListCtrl* List() const { return list_; }
  // The protocol's window messages, as the main frame (or this window's own bridge) gets them.
  void HandleLinkMessage(const LinkMessage& message);
  platform::MessageBridge& Bridge() { return bridge_; }

  // The console's typed "downloadfile " and "stopdownload".
  int DownloadByName(const std::string& rest);
  void StopDownload(bool fromButton);
  // The folder shown in the download-folder field.
  std::string DownloadFolder() const;

  // IDownloadView
  void ShowMessage(const std::string& text) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void RowsChanged() override;
  void SetRunButtonsEnabled(bool enabled) override;
  void SetSelectAll(bool ticked) override;
  void SetDownloadBar(int position) override;
  void SetConversionBar(int position) override;
  void SetConversionText(const std::string& text) override;
  void SetMedium(const std::string& medium, const std::string& freeSpace) override;
  bool AutoRinex() const override;
  void RequestConversion(const std::string& path) override;
  void StartDeletion(std::vector<std::string> receiverNames) override;

 private:
  void BuildControls();
  void OnInitDialog();
  void BindHandlers();
  void OnBrowse();
  void OnView();
  void OnAutoRinex();
  void OnCharHook(wxKeyEvent& event);
  void OnItemChecked(long row, bool checked);
  // The status column grows to show a status text whole.
  void FitStatusTexts(int listWidth);
  void FitStatusColumn(const std::string& status);

  Ids ids_;
  std::string settingsFile_;
  std::string programFolder_;
  DownloadContext context_;
  std::unique_ptr<DownloadController> controller_;
  std::unique_ptr<RinexConverter> converter_;
  std::unique_ptr<DeleteFilesWorker> deleter_;
  platform::MessageBridge bridge_;

  CEditListCtrl* list_ = nullptr;
  wxTextCtrl* folderEdit_ = nullptr;
  wxTextCtrl* mediumEdit_ = nullptr;
  wxTextCtrl* freeSpaceEdit_ = nullptr;
  wxCheckBox* autoRinex_ = nullptr;
  wxCheckBox* selectAll_ = nullptr;
  wxStaticText* conversionText_ = nullptr;
  wxGauge* downloadBar_ = nullptr;
  wxGauge* conversionBar_ = nullptr;
  bool filling_ = false;
};
