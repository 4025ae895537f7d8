/*
 * Shows the receiver's files in a window and passes what happens there to a DownloadController,
 * which holds the rows and makes the decisions. Link messages arrive through the window's own
 * bridge or a direct call of HandleLinkMessage, go to the controller, and come back as calls of
 * the view methods that set the controls. Conversion and deletion are handed to two workers, and
 * conversion results return to the window thread through CallAfter. The constructor must build the
 * controller before the handlers that use it, and the controls before the handlers and the list
 * set-up.
 */
#include "stationdesk/core/download/CDownloadFile.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Profile.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/download/CEditListCtrl.h"
#include "stationdesk/core/download/CViewDownload.h"
#include "stationdesk/core/download/ReceiverFileMaps.h"

namespace {

constexpr const char* kCaption = "Logfetcher";

struct ColumnSpec {
  const char* title;
  int divisor;  // of the list's width; 0: hidden
  wxListColumnFormat format;
};

// The order matches the texts array in RowsChanged, and kStatusColumn and the editable column
// number count into it as well. A column moved here has to be moved in those places too.
constexpr ColumnSpec kColumns[] = {
    {"FileName", 3, wxLIST_FORMAT_LEFT},   {"UTC Time", 6, wxLIST_FORMAT_CENTRE},
    {"Size(Byte)", 8, wxLIST_FORMAT_LEFT}, {"index", 0, wxLIST_FORMAT_LEFT},
    {"status", 6, wxLIST_FORMAT_LEFT},     {"Station ID", 7, wxLIST_FORMAT_LEFT},
};

constexpr int kStatusColumn = 4;
// The status texts the column shows whole from the start; a longer one (a conversion's reason)
// widens it when it comes.
constexpr std::string_view kWidestStatuses[] = {kNotConvertedStatus, "Skip Opened/NotExsist File",
                                                kConvertFailedStatus};
// Pixels added to a text's measured width, so that the cell's inner margins do not cut the text.
constexpr int kCellMargin = 16;

wxTextCtrl* ReadOnlyField(wxWindow* parent, int id, int width) {
  return new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(width, -1), wxTE_READONLY);
}

}  // namespace

// The deletion worker and the controller get the same deleteIdle flag, which belongs to the caller
// and is passed by reference. The converter is not made here but in OnInitDialog, so
// RequestConversion checks for it.
CDownloadFile::CDownloadFile(wxWindow* parent, DownloadContext context,
                             std::atomic<bool>& deleteIdle, std::string settingsFile,
                             std::string programFolder, Ids ids)
    : wxDialog(parent, ids.dialog, kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      ids_(ids),
      settingsFile_(std::move(settingsFile)),
      programFolder_(std::move(programFolder)),
      context_(std::move(context)),
      bridge_(*this) {
  controller_ = std::make_unique<DownloadController>(context_, *this, deleteIdle);
  deleter_ = std::make_unique<DeleteFilesWorker>(context_, deleteIdle);
  BuildControls();
  BindHandlers();
  // One handler serves the listed ids because the payload is a whole LinkMessage that carries its
  // own id. A message with another payload is dropped. The bridge is declared after the controller
  // and so is destroyed before it.
  for (unsigned id :
       {WM_FILE_LIST_ENTRY, WM_FILE_ALIAS_UPDATE, WM_DOWNLOAD_STATUS, WM_DATALOG_STATE,
        WM_DOWNLOAD_PROGRESS, WM_DELETE_FILES_DONE, WM_DOWNLOAD_RUN_ENDED})
    bridge_.Register(id, [this](platform::Message& message) -> intptr_t {
      if (auto* link = platform::PayloadValue<LinkMessage>(message.payload.get()))
        HandleLinkMessage(*link);
      return 0;
    });
  OnInitDialog();
}

CDownloadFile::~CDownloadFile() {
  // The workers end before the controls they report to.
  deleter_.reset();
  converter_.reset();
}

void CDownloadFile::BuildControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
  folderRow->Add(new wxStaticText(this, wxID_ANY, "DownloadPath"), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  folderEdit_ = ReadOnlyField(this, ids_.folder, 360);
  folderRow->Add(folderEdit_, 1, wxEXPAND);
  folderRow->Add(new wxButton(this, ids_.select, "Select"), 0, wxLEFT, 4);
  folderRow->Add(new wxButton(this, ids_.view, "View"), 0, wxLEFT, 4);
  top->Add(folderRow, 0, wxEXPAND | wxALL, 6);

  auto* mediumRow = new wxBoxSizer(wxHORIZONTAL);
  mediumRow->Add(new wxStaticText(this, wxID_ANY, "Media"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                 4);
  mediumEdit_ = ReadOnlyField(this, ids_.medium, 90);
  mediumRow->Add(mediumEdit_);
  mediumRow->Add(new wxStaticText(this, wxID_ANY, "FreeSpace"), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  freeSpaceEdit_ = ReadOnlyField(this, ids_.freeSpace, 120);
  mediumRow->Add(freeSpaceEdit_);
  mediumRow->Add(new wxStaticText(this, wxID_ANY, "KB"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  top->Add(mediumRow, 0, wxLEFT | wxRIGHT, 6);

  list_ = new CEditListCtrl(this, ids_.list);
  // Column 5 is "Station ID"; a finished edit reaches the controller through the SetEditDone
  // callback in BindHandlers.
  list_->SetEditableColumn(5);
  top->Add(list_, 1, wxEXPAND | wxALL, 6);

  selectAll_ = new wxCheckBox(this, ids_.selectAll, "SelectAll");
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(selectAll_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  buttons->Add(new wxButton(this, ids_.refresh, "Refresh"));
  buttons->Add(new wxButton(this, ids_.download, "Download"), 0, wxLEFT, 4);
  buttons->Add(new wxButton(this, ids_.deleteFile, "deletefile"), 0, wxLEFT, 4);
  buttons->Add(new wxButton(this, ids_.stop, "Stop"), 0, wxLEFT, 4);
  buttons->Add(new wxButton(this, wxID_CANCEL, "Hide Window"), 0, wxLEFT, 4);
  top->Add(buttons, 0, wxLEFT | wxRIGHT, 6);

  downloadBar_ = new wxGauge(this, ids_.downloadBar, DownloadController::kDownloadBarRange);
  top->Add(downloadBar_, 0, wxEXPAND | wxALL, 6);
  autoRinex_ = new wxCheckBox(this, ids_.autoRinex,
                              "Auto Create RINEX File($DownloadPath/RINEX) after download");
  top->Add(autoRinex_, 0, wxLEFT | wxRIGHT, 6);
  conversionText_ = new wxStaticText(this, ids_.conversionText, "");
  top->Add(conversionText_, 0, wxEXPAND | wxALL, 6);
  conversionBar_ = new wxGauge(this, ids_.conversionBar, 100);
  top->Add(conversionBar_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
  SetSizerAndFit(top);
}

void CDownloadFile::BindHandlers() {
  // The action is copied into the bound handler, because this helper and its argument are gone by
  // the time a button is clicked.
  auto button = [this](int id, std::function<void()> action) {
    Bind(
        wxEVT_BUTTON, [action](wxCommandEvent&) { action(); }, id);
  };
  button(ids_.refresh, [this] { controller_->Refresh(); });
  button(ids_.download, [this] { controller_->OnDownloadClicked(); });
  button(ids_.stop, [this] { StopDownload(true); });
  button(ids_.select, [this] { OnBrowse(); });
  button(ids_.deleteFile, [this] { controller_->OnDeleteClicked(); });
  button(ids_.view, [this] { OnView(); });
  button(wxID_CANCEL, [this] { Hide(); });
  Bind(
      wxEVT_CHECKBOX, [this](wxCommandEvent& e) { controller_->SelectAll(e.IsChecked()); },
      ids_.selectAll);
  Bind(
      wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutoRinex(); }, ids_.autoRinex);
  // Closing only hides the window, as "Hide Window" does: the event is neither skipped nor
  // answered with Destroy, so the rows, the workers and a running download stay as they are.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
  Bind(wxEVT_CHAR_HOOK, &CDownloadFile::OnCharHook, this);
  list_->Bind(wxEVT_LIST_ITEM_CHECKED,
              [this](wxListEvent& e) { OnItemChecked(e.GetIndex(), true); });
  list_->Bind(wxEVT_LIST_ITEM_UNCHECKED,
              [this](wxListEvent& e) { OnItemChecked(e.GetIndex(), false); });
  list_->SetEditDone([this](const std::string& fileName, const std::string& text) {
    controller_->EndStationIdEdit(fileName, text);
  });
}

void CDownloadFile::OnInitDialog() {
  int width = list_->GetClientSize().GetWidth();
  for (size_t i = 0; i < std::size(kColumns); ++i) {
    const ColumnSpec& c = kColumns[i];
    // A list 840 pixels wide gives columns of 280, 140, 105, 0, 140 and 120, together 785, which
    // leaves 55 for FitStatusTexts to hand out. Divisor 0 is tested first, since it marks the
    // hidden column and must not divide.
    list_->InsertColumn(static_cast<long>(i), c.title, c.format, c.divisor ? width / c.divisor : 0);
  }
  FitStatusTexts(width);
  if (context_.clock)
    folderEdit_->ChangeValue(
        wxString::FromUTF8(DownloadFolderFromSettings(settingsFile_, *context_.clock)));
  // SetValue sends no checkbox event, so OnAutoRinex does not run here; the conversion text and
  // bar are already visible from their creation.
  autoRinex_->SetValue(true);
  converter_ = std::make_unique<RinexConverter>(
      programFolder_, *context_.maps,
      [this](const std::string& fileName, bool ok, const std::string& reason) {
        // The values are captured by copy because the call runs later, from the window's event
        // queue, when the converter's references may no longer be valid.
        CallAfter(
            [this, fileName, ok, reason] { controller_->OnConversionDone(fileName, ok, reason); });
      },
      // Shown from the window thread: the conversion thread never waits on a box, so the window
      // can always end it.
      [this](const std::string& text) { CallAfter([this, text] { ShowMessage(text); }); });
}

void CDownloadFile::OnItemChecked(long row, bool checked) {
  // RowsChanged ticks boxes from the rows, and the list reports those changes as events too. They
  // must not be written back while the rows are being shown.
  if (filling_) return;
  auto& rows = controller_->MutableRows();
  // The negative test comes before the cast, which would turn -1 into a huge index. An event for a
  // row the controller no longer has is ignored.
  if (row >= 0 && static_cast<size_t>(row) < rows.size()) rows[row].checked = checked;
}

void CDownloadFile::RowsChanged() {
  const auto& rows = controller_->Rows();
  filling_ = true;
  // The items are rebuilt only when their number changes; otherwise they are updated in place,
  // which keeps the scroll position and an open edit. An edit is cancelled before its item is
  // deleted.
  if (list_->GetItemCount() != static_cast<int>(rows.size())) {
    list_->CancelEdit();
    list_->DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) list_->InsertItem(static_cast<long>(i), "");
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const DownloadRow& row = rows[i];
    auto item = static_cast<long>(i);
    const std::string* texts[] = {&row.fileName, &row.utcTime, &row.size,
                                  &row.index,    &row.status,  &row.stationId};
    for (int column = 0; column < 6; ++column) {
      // Cells that already show their text are left alone, which spares repainting when a status
      // or one row changes, and the status column is measured only for a new text.
      if (list_->Text(item, column) == *texts[column]) continue;
      list_->SetItem(item, column, wxString::FromUTF8(*texts[column]));
      if (column == kStatusColumn) FitStatusColumn(row.status);
    }
    if (list_->IsItemChecked(item) != row.checked) list_->CheckItem(item, row.checked);
  }
  filling_ = false;
}

// The status column shows its known texts whole; the room comes from the file names' column, so
// the columns still fit the list and the check boxes stay in view.
void CDownloadFile::FitStatusTexts(int listWidth) {
  // With the 840 pixel list, a status text of 184 pixels wants 200 with its margin. The other
  // columns take 645, so the room is 195 and the column grows from 140 to 195. The name column
  // gives up those 55 pixels, from 280 to 225, and the total is 785 again. It is not cut below a
  // fifth of the list, here 168.
  int before = list_->GetColumnWidth(kStatusColumn);
  for (std::string_view text : kWidestStatuses) FitStatusColumn(std::string(text));
  int grown = list_->GetColumnWidth(kStatusColumn) - before;
  int nameWidth = list_->GetColumnWidth(0);
  int shortest = listWidth / 5;
  if (grown > 0) list_->SetColumnWidth(0, std::max(shortest, nameWidth - grown));
}

// A longer text (a conversion's reason) widens the column only as far as the list has room, so
// the Station ID column stays in view; the cell's tool tip shows the whole text.
void CDownloadFile::FitStatusColumn(const std::string& status) {
  int wanted = list_->GetTextExtent(wxString::FromUTF8(status)).GetWidth() + kCellMargin;
  int others = 0;
  for (int column = 0; column < list_->GetColumnCount(); ++column)
    if (column != kStatusColumn) others += list_->GetColumnWidth(column);
  int room = list_->GetClientSize().GetWidth() - others;
  int width = std::min(wanted, room);
  // The column only grows, so a shorter status, or a room that is small or negative after the user
  // widened other columns, changes nothing.
  if (width > list_->GetColumnWidth(kStatusColumn)) list_->SetColumnWidth(kStatusColumn, width);
}

int CDownloadFile::DownloadByName(const std::string& rest) {
  return controller_->DownloadByName(rest);
}

void CDownloadFile::StopDownload(bool fromButton) {
  controller_->StopDownload(fromButton);
}

std::string CDownloadFile::DownloadFolder() const {
  return folderEdit_->GetValue().utf8_string();
}

void CDownloadFile::OnBrowse() {
  std::string folder = platform::ChooseFolder(this, "", DownloadFolder());
  // An empty result means that no folder was chosen; the stored setting and the field both stay as
  // they were.
  if (folder.empty()) return;
  // The choice goes to the settings file as well as to the field, because DownloadFolder reads the
  // field alone.
  platform::WritePrivateProfileString(kOptionsSection, "DL", folder, settingsFile_);
  folderEdit_->ChangeValue(wxString::FromUTF8(folder));
}

void CDownloadFile::OnView() {
  CViewDownload view(this);
  platform::RunModal(view);
}

void CDownloadFile::OnAutoRinex() {
  bool shown = autoRinex_->GetValue();
  conversionText_->Show(shown);
  conversionBar_->Show(shown);
  // Hidden controls take no space in a sizer, so the layout is computed again to close the gap or
  // to make room.
  Layout();
}

// Enter in a field ends an in-place edit by moving the focus to the list; it never closes the
// window.
void CDownloadFile::OnCharHook(wxKeyEvent& event) {
  bool enter = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
  wxWindow* focus = FindFocus();
  // Returning without Skip consumes the key, so Enter does not press a focused button either.
  // Other keys, and Enter while no child has the focus, go on to the normal handling.
  if (enter && focus && focus != this) {
    list_->FinishEdit();
    list_->SetFocus();
    return;
  }
  event.Skip();
}

// Runs on the window thread, since the controller's answers touch the controls directly. A message
// whose payload is absent or of another type is ignored, and so is an unknown id. The messages
// without a payload carry their values in wParam and lParam.
void CDownloadFile::HandleLinkMessage(const LinkMessage& message) {
  DownloadController& c = *controller_;
  switch (message.id) {
    case WM_FILE_LIST_ENTRY:
      if (auto* entry = message.PayloadAs<ReceiverFileEntry>())
        c.OnFileListEntry(static_cast<int>(message.wParam), *entry);
      break;
    case WM_FILE_ALIAS_UPDATE:
      if (auto* pair = message.PayloadAs<std::pair<std::string, std::string>>())
        c.OnFileAliasUpdate(static_cast<int>(message.wParam), pair->first, pair->second);
      break;
    case WM_DOWNLOAD_STATUS:
      if (auto* text = message.PayloadAs<std::string>())
        c.OnDownloadStatus(static_cast<DownloadStatus>(message.wParam), *text);
      break;
    case WM_DATALOG_STATE:
      c.OnDatalogState(static_cast<int>(message.wParam), message.lParam);
      break;
    case WM_DOWNLOAD_PROGRESS:
      c.OnDownloadProgress(message.wParam, message.lParam);
      break;
    case WM_DELETE_FILES_DONE:
      c.OnDeleteFilesDone();
      break;
    case WM_DOWNLOAD_RUN_ENDED:
      c.OnRunEnded(static_cast<uint32_t>(message.wParam));
      break;
    default:
      break;
  }
}

void CDownloadFile::ShowMessage(const std::string& text) {
  platform::MessageBox(this, text, "", platform::MB_OK);
}

bool CDownloadFile::AskYesNo(const std::string& text, const std::string& caption) {
  // Closing the box in any way other than Yes counts as No.
  return platform::MessageBox(this, text, caption, platform::MB_YESNO) == platform::IDYES;
}

void CDownloadFile::SetRunButtonsEnabled(bool enabled) {
  // Both buttons are looked up by the ids they were created with in BuildControls, so those ids
  // must be distinct within the window. Refresh and Stop stay usable during a run.
  FindWindow(ids_.download)->Enable(enabled);
  FindWindow(ids_.deleteFile)->Enable(enabled);
}

void CDownloadFile::SetSelectAll(bool ticked) {
  selectAll_->SetValue(ticked);
}

void CDownloadFile::SetDownloadBar(int position) {
  // The position counts up to DownloadController::kDownloadBarRange, the range given to the gauge,
  // while the conversion bar runs to 100.
  downloadBar_->SetValue(position);
}

void CDownloadFile::SetConversionBar(int position) {
  conversionBar_->SetValue(position);
}

void CDownloadFile::SetConversionText(const std::string& text) {
  conversionText_->SetLabel(wxString::FromUTF8(text));
}

void CDownloadFile::SetMedium(const std::string& medium, const std::string& freeSpace) {
  mediumEdit_->ChangeValue(medium);
  freeSpaceEdit_->ChangeValue(freeSpace);
}

bool CDownloadFile::AutoRinex() const {
  // The controller asks for the tick through this method, so it sees the box as it stands at that
  // moment.
  return autoRinex_->GetValue();
}

void CDownloadFile::RequestConversion(const std::string& path) {
  if (converter_) converter_->Convert(path);
}

void CDownloadFile::StartDeletion(std::vector<std::string> receiverNames) {
  // The names are moved into the worker, which shares deleteIdle with the controller; the end is
  // reported to the controller by WM_DELETE_FILES_DONE.
  deleter_->Start(std::move(receiverNames));
}
