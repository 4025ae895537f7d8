/*
 * Gathers two input paths, an output path and a result format on a form, and runs the mark
 * positioner over them inside the Process button's handler. Picked and dropped files both end in
 * the path setters, which keep each path member and its read-only field in step. A run takes the
 * paths from the members and the format from the choice, then reports its outcome in one message.
 * Quit, Escape and the window's close button all lead to OnClose, which destroys the dialog.
 */
#include "epochfit/CEpochfitDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

#include "epochfit/CAboutDlg.h"
#include "epochfit/CMarkPositioner.h"
#include "epochfit/DroppedFile.h"
#include "epochfit/EpochfitBatch.h"
#include "platform/DialogLayout.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/PickerFolders.h"
#include "platform/TextFormat.h"

namespace {

constexpr const char* kTitle = "Epochfit";
// GTK matches patterns by case, the files come in both.
// A track or a RINEX file is known by what it holds; the entries show the usual names.
constexpr const char* kGgaFilter =
    "nmea|*.nmea;*.NMEA;*.gga;*.GGA|txt|*.txt;*.TXT|ALL Files(*.*)|*.*||";
constexpr const char* kRinexFilter =
    ".**O|*.??o;*.??O;*.obs;*.OBS;*.rnx;*.RNX|ALL Files(*.*)|*.*||";
constexpr const char* kSaveFilter = "txt|*.txt;*.TXT|ALL Files(*.*)|*.*||";
// Longest path, in bytes, that a pick or a drop may set. A longer one leaves the earlier path in
// place.
constexpr size_t kMaxPathLength = 4095;

// The order matters: the index of the chosen entry goes to SetOutputFormat as the format number 0,
// 1 or 2, so moving a name here changes what is written under it.
const char* const kFormatNames[] = {"  LLH (unit:deg)", "  LLH (gga style)", "  ECEF (unit: m)"};

}  // namespace

CEpochfitDlg::CEpochfitDlg(wxWindow* parent)
    : wxDialog(parent, IDD, kTitle, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX) {
  // Three columns hold label, field and button; only the middle one takes up extra width.
  auto* grid = new wxFlexGridSizer(3, 8, 8);
  grid->AddGrowableCol(1);
  ggaEdit_ = platform::AddTextRow(
      this, grid, {"GGA File:", IDC_GGA_FILE, IDC_GGA_OPEN, "Open...", wxTE_READONLY});
  rinexEdit_ = platform::AddTextRow(
      this, grid, {"RINEX File:", IDC_RINEX_FILE, IDC_RINEX_OPEN, "Open...", wxTE_READONLY});
  saveEdit_ = platform::AddTextRow(
      this, grid, {"Save Path:", IDC_SAVE_PATH, IDC_SAVE_AS, "Save as", wxTE_READONLY});
  grid->Add(new wxStaticText(this, wxID_ANY, "Result Format:"), 0, wxALIGN_CENTER_VERTICAL);
  wxArrayString formats;
  for (const char* name : kFormatNames) {
    formats.Add(name);
  }
  formatChoice_ = new wxChoice(this, IDC_RESULT_FORMAT, wxDefaultPosition, wxDefaultSize, formats);
  // With an entry selected from the start, GetSelection does not return wxNOT_FOUND (-1), which
  // ProcessFiles would pass on as a format.
  formatChoice_->SetSelection(0);
  grid->Add(formatChoice_, 1, wxEXPAND);
  // The format row has no button. The spacer fills its third cell, so that a row added later would
  // still begin in the label column.
  grid->AddSpacer(0);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, ID_PROCESS, "Process"), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, ID_QUIT, "Quit"));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(grid, 1, wxEXPAND | wxALL, 10);
  sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(sizer);
  // Escape acts as a press of Quit and takes the same way out: OnQuit, Close, OnClose.
  SetEscapeId(ID_QUIT);
  DragAcceptFiles(true);

  Bind(wxEVT_BUTTON, &CEpochfitDlg::OnOpenGga, this, IDC_GGA_OPEN);
  Bind(wxEVT_BUTTON, &CEpochfitDlg::OnOpenRinex, this, IDC_RINEX_OPEN);
  Bind(wxEVT_BUTTON, &CEpochfitDlg::OnSaveAs, this, IDC_SAVE_AS);
  Bind(wxEVT_BUTTON, &CEpochfitDlg::OnProcess, this, ID_PROCESS);
  Bind(wxEVT_BUTTON, &CEpochfitDlg::OnQuit, this, ID_QUIT);
  Bind(wxEVT_MENU, &CEpochfitDlg::OnAbout, this, ID_ABOUT);
  // No window menu on Linux: the about item sits in the dialog's context menu.
  Bind(wxEVT_CONTEXT_MENU, &CEpochfitDlg::OnContextMenu, this);
  Bind(wxEVT_DROP_FILES, &CEpochfitDlg::OnDropFiles, this);
  Bind(wxEVT_CLOSE_WINDOW, &CEpochfitDlg::OnClose, this);
}

void CEpochfitDlg::SetGgaPath(const std::string& path) {
  ggaPath_ = path;
  // ChangeValue, unlike SetValue, sends no text event, so showing a path does not look like an
  // edit by the user.
  ggaEdit_->ChangeValue(wxString::FromUTF8(path));
}

void CEpochfitDlg::SetRinexPath(const std::string& path) {
  rinexPath_ = path;
  rinexEdit_->ChangeValue(wxString::FromUTF8(path));
}

void CEpochfitDlg::SetOutputPath(const std::string& path) {
  outputPath_ = path;
  saveEdit_->ChangeValue(wxString::FromUTF8(path));
}

// A picker opens where its field's file is, else where the last pick was made, else beside the
// other files, else in the latest download; on the filter that shows the files there.
std::string CEpochfitDlg::StartFolder(const std::string& field) const {
  return platform::PickerStartFolder(field, {lastFolder_, rinexPath_, ggaPath_});
}

std::string CEpochfitDlg::PickToOpen(const std::string& field, const char* wildcard) {
  const std::string folder = StartFolder(field);
  const std::string name = std::filesystem::path(field).filename().string();
  const std::string path = platform::ChooseFileToOpen(
      this, "Open", folder, name, wildcard, platform::PickerFilterIndex(wildcard, folder, name));
  // A cancelled picker gives an empty path and leaves the remembered folder as it was. A path that
  // the caller then refuses for its length still moves the folder.
  if (!path.empty()) lastFolder_ = std::filesystem::path(path).parent_path().string();
  return path;
}

void CEpochfitDlg::OnOpenGga(wxCommandEvent&) {
  const std::string path = PickToOpen(ggaPath_, kGgaFilter);
  if (!path.empty() && path.size() <= kMaxPathLength) {
    SetGgaPath(path);
  }
}

void CEpochfitDlg::OnOpenRinex(wxCommandEvent&) {
  const std::string path = PickToOpen(rinexPath_, kRinexFilter);
  if (!path.empty() && path.size() <= kMaxPathLength) {
    SetRinexPath(path);
  }
}

void CEpochfitDlg::OnSaveAs(wxCommandEvent&) {
  std::string path = platform::ChooseFileToSave(
      this, "Save as", StartFolder(outputPath_),
      std::filesystem::path(outputPath_).filename().string(), kSaveFilter);
  if (path.empty()) {
    return;
  }
  lastFolder_ = std::filesystem::path(path).parent_path().string();
  if (path.find(".txt") == std::string::npos) {
    path += ".txt";
  }
  // The length is checked after the suffix is added, so its four bytes count: a pick of 4093 bytes
  // without ".txt" grows to 4097 and is not taken.
  if (path.size() <= kMaxPathLength) {
    SetOutputPath(path);
  }
}

void CEpochfitDlg::TakeDroppedFile(const std::string& path) {
  // Checked before the file is classified, so a path that could not be set never leads to the
  // question below.
  if (path.empty() || path.size() > kMaxPathLength) {
    return;
  }
  switch (ClassifyDroppedFile(path)) {
    case DroppedFileRole::Rinex:
      SetRinexPath(path);
      break;
    case DroppedFileRole::Gga:
      SetGgaPath(path);
      break;
    case DroppedFileRole::Other:
      // The output is emptied by Process, so a dropped file only becomes it when the user says so.
      if (platform::MessageBox(
              this, "Save the results to " + path + "? Its contents will be replaced.", kTitle,
              platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
        SetOutputPath(path);
      }
      break;
  }
}

void CEpochfitDlg::OnDropFiles(wxDropFilesEvent& event) {
  if (event.GetNumberOfFiles() > 0) {
    // Only the first file of a drop is used; the count check above keeps index 0 valid.
    TakeDroppedFile(event.GetFiles()[0].utf8_string());
  }
}

void CEpochfitDlg::Report(const std::string& text) {
  platform::MessageBox(this, text, kTitle, platform::MB_OK);
}

void CEpochfitDlg::ProcessFiles() {
  CMarkPositioner positioner;
  // Reset puts the format back to 0, so it has to come before SetOutputFormat, or each run would
  // write format 0 whatever was chosen.
  positioner.Reset();
  positioner.SetOutputFormat(formatChoice_->GetSelection());
  CMarkPositioner::RunSummary summary;
  // The callback's own result is just a bool, so the counts come out through the captured summary.
  // Both captures are references to locals, which outlive the call below.
  const auto writeMarks = [&positioner, &summary](std::istream& gga, std::istream& rinex,
                                                  std::ostream& output) {
    summary = positioner.ProcessMarksOnly(gga, rinex, output);
    return true;
  };
  // Each outcome except Written returns from its case, so the summary is read only after the marks
  // were processed and written. The three output failures share one message.
  switch (OpenAndRunMarkFiles(ggaPath_, rinexPath_, outputPath_, writeMarks)) {
    case MarkFilesOutcome::GgaNotOpened:
      Report("Invalid Source File Path.");
      return;
    case MarkFilesOutcome::GgaContentFailed:
      Report("Contents check fail.");
      return;
    case MarkFilesOutcome::RinexNotOpened:
      Report("Can't open obs file.");
      return;
    case MarkFilesOutcome::OutputRefused:
    case MarkFilesOutcome::OutputDiscarded:
    case MarkFilesOutcome::OutputNotWritten:
      Report("Invalid Save File Path.");
      return;
    case MarkFilesOutcome::Written:
      break;
  }
  // The form has no line for a mark it could not position: the count says so, and why when no
  // mark lies within the track's time.
  std::string text = platform::Format("Finished.\n%d of %s positioned.", summary.positioned,
                                      platform::CountOf(summary.marks, "mark", "marks").c_str());
  if (auto note = OutsideTrackNote(summary, ggaPath_)) text += "\n" + *note;
  Report(text);
}

void CEpochfitDlg::OnProcess(wxCommandEvent&) {
  ProcessFiles();
}

void CEpochfitDlg::OnQuit(wxCommandEvent&) {
  Close();
}

void CEpochfitDlg::OnClose(wxCloseEvent&) {
  // A wxDialog's default close handling only hides a modeless dialog. The window would then live
  // on unseen and keep the application running, so it is destroyed here.
  Destroy();
}

void CEpochfitDlg::OnAbout(wxCommandEvent&) {
  CAboutDlg about(this);
  platform::RunModal(about);
}

void CEpochfitDlg::OnContextMenu(wxContextMenuEvent&) {
  // PopupMenu returns only once the menu is dismissed, so a local menu lives long enough. The
  // choice arrives as a wxEVT_MENU event with ID_ABOUT, which the constructor bound to OnAbout.
  wxMenu menu;
  menu.Append(ID_ABOUT, "&About Epochfit...");
  PopupMenu(&menu);
}
