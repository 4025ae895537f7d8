/*
 * Shows the partial files of the download folder in a dialog where the user ticks the ones to
 * continue or delete. The rows are filled when the dialog initialises, and from then on the check
 * marks in the list are the only record of the choice: both actions walk the rows to collect the
 * ticked names. The owner's controller then decides whether the action may go ahead.
 */
#include "stationdesk/core/download/CViewDownload.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/core/download/CDownloadFile.h"
#include "stationdesk/core/download/PartialFileList.h"

// Only builds the controls and binds their events; the list has no columns or rows until the init
// event runs OnInitDialog.
CViewDownload::CViewDownload(CDownloadFile* owner)
    : wxDialog(owner, IDD, "View Download File", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      owner_(owner) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
  folderRow->Add(new wxStaticText(this, wxID_ANY, "Selected Folder"), 0, wxRIGHT, 6);
  folderText_ = new wxStaticText(this, IDC_FOLDER, "");
  folderRow->Add(folderText_, 1);
  top->Add(folderRow, 0, wxEXPAND | wxALL, 6);
  list_ = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxSize(640, 260),
                         wxLC_REPORT | wxBORDER_SUNKEN);
  top->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(new wxButton(this, IDC_CONTINUE, "Continue Download"));
  buttons->Add(new wxButton(this, IDC_DELETE_LOCAL, "deletefile"), 0, wxLEFT, 4);
  buttons->Add(new wxButton(this, IDC_CLOSE, "Close"), 0, wxLEFT, 4);
  top->Add(buttons, 0, wxALL, 6);
  // Fitting also makes the fitted size the dialog's minimum, so resizing can only enlarge it, and
  // the list takes the extra height.
  SetSizerAndFit(top);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnContinueDownload(); }, IDC_CONTINUE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteLocal(); }, IDC_DELETE_LOCAL);
  // Close, Escape wherever the focus is and the close box all leave the view.
  auto close = [this] { platform::EndDialog(*this, wxID_CANCEL); };
  Bind(
      wxEVT_BUTTON, [close](wxCommandEvent&) { close(); }, IDC_CLOSE);
  platform::DismissRuns(*this, close);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog(); });
}

void CViewDownload::OnInitDialog() {
  std::string folder = owner_->DownloadFolder();
  folderText_->SetLabel(wxString::FromUTF8(folder));
  // Drops the columns as well as the rows, so a repeated init does not insert the columns twice.
  list_->ClearAll();
  list_->EnableCheckBoxes(true);
  list_->InsertColumn(0, "FileName", wxLIST_FORMAT_LEFT, 250);
  list_->InsertColumn(1, "Size", wxLIST_FORMAT_LEFT, 120);
  list_->InsertColumn(2, "DownloadTime", wxLIST_FORMAT_LEFT, 250);
  std::vector<PartialFileRow> rows = ListPartialFiles(folder);
  for (size_t i = 0; i < rows.size(); ++i) {
    auto item = list_->InsertItem(static_cast<long>(i), wxString::FromUTF8(rows[i].name));
    list_->SetItem(item, 1, rows[i].size);
    list_->SetItem(item, 2, rows[i].downloadTime);
  }
}

void CViewDownload::OnDeleteLocal() {
  // The question comes only when a Yes can delete: a ticked file.
  std::vector<std::string> ticked;
  for (long item = 0; item < list_->GetItemCount(); ++item)
    if (list_->IsItemChecked(item)) ticked.push_back(list_->GetItemText(item).utf8_string());
  // A refusal by the controller covers the whole selection: no question is asked and no file is
  // deleted.
  if (ticked.empty() || owner_->Controller().RefusesPartialDelete(ticked)) return;
  int answer = platform::MessageBox(this, "Are you confirm to delete local file?",
                                    "Warning to delte local file", platform::MB_YESNO);
  if (answer != platform::IDYES) return;
  std::string folder = owner_->DownloadFolder();
  // The index moves on only past rows that stay, because deleting a row shifts the later ones up.
  // With rows 0 and 1 of three ticked, both are deleted at index 0, and the third is then checked
  // there too.
  for (long item = 0; item < list_->GetItemCount();) {
    if (!list_->IsItemChecked(item)) {
      ++item;
      continue;
    }
    std::string name = list_->GetItemText(item).utf8_string();
    if (!DeletePartialFile(folder, name)) {
      platform::MessageBox(this, "Failed to delete file " + folder + "/" + name, "",
                           platform::MB_OK);
      // Without this step a file that cannot be deleted would be tried again endlessly; its row
      // stays, still ticked.
      ++item;
      continue;
    }
    list_->DeleteItem(item);
  }
}

void CViewDownload::OnContinueDownload() {
  std::vector<std::string> ticked;
  for (long item = 0; item < list_->GetItemCount(); ++item)
    if (list_->IsItemChecked(item)) ticked.push_back(list_->GetItemText(item).utf8_string());
  // The second argument tells an empty list from one with nothing ticked, as both give no names.
  // The dialog stays open when the controller returns false.
  if (owner_->Controller().ContinueDownload(ticked, list_->GetItemCount() == 0))
    platform::EndDialog(*this, wxID_OK);
}
