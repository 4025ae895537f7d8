#pragma once
// The view of the partial downloads in the download folder: deletes them or continues the
// download of the ticked ones from their byte counts.

#include <wx/dialog.h>

#include "platform/ControlIds.h"

class CDownloadFile;
class wxListCtrl;
class wxStaticText;

class CViewDownload : public wxDialog {
 public:
  enum ControlId {
    IDD = 355,
    IDC_LIST = 1121,
    IDC_CONTINUE = platform::WxId(32879),
    IDC_DELETE_LOCAL = 1129,
    IDC_CLOSE = platform::WxId(32881),
    IDC_FOLDER = platform::WxId(32880),
  };

  explicit CViewDownload(CDownloadFile* owner);

  wxListCtrl* List() const { return list_; }
  void OnContinueDownload();
  void OnDeleteLocal();

 private:
  void OnInitDialog();

  CDownloadFile* owner_;
  wxListCtrl* list_ = nullptr;
  wxStaticText* folderText_ = nullptr;
};
