#include "stationdesk/core/app/CDataSetting.h"

#include <unistd.h>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Profile.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/core/AppSettings.h"
#include "stationdesk/core/app/RecordedFileNames.h"
#include "stationdesk/core/app/RecordingMask.h"

namespace {

std::string WithoutFinalSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

CDataSetting::CDataSetting(wxWindow* parent, RecordingFlags& recording,
                           const platform::Clock& clock, std::string settingsFilePath)
    : wxPanel(parent, 333),
      recording_(recording),
      clock_(clock),
      settingsFilePath_(std::move(settingsFilePath)) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  folder_ = new wxTextCtrl(this, IDC_OUTPUT_DIRECTORY, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_READONLY);
  row->Add(new wxStaticText(this, wxID_ANY, "Output directory"), 0,
           wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  row->Add(folder_, 1, wxEXPAND);
  row->Add(new wxButton(this, IDC_BROWSE_OUTPUT, "...", wxDefaultPosition, wxSize(40, -1)), 0,
           wxLEFT, 4);
  auto* save = new wxStaticBoxSizer(wxVERTICAL, this, "Save Option");
  save->Add(new wxCheckBox(save->GetStaticBox(), IDC_SAVE_RAW, "Raw data(.qzv)"), 0, wxALL, 3);
  save->Add(new wxCheckBox(save->GetStaticBox(), IDC_SAVE_NMEA, "NMEA only(.nmea)"), 0, wxALL, 3);
  save->Add(new wxCheckBox(save->GetStaticBox(), IDC_SAVE_BINARY, "Binary data only(.bin)"), 0,
            wxALL, 3);
  auto* log = new wxStaticBoxSizer(wxVERTICAL, this, "Log Option");
  log->Add(new wxCheckBox(log->GetStaticBox(), IDC_SAVE_LOG, "Log(.log)"), 0, wxALL, 3);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(row, 0, wxEXPAND | wxALL, 8);
  column->Add(save, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
  column->Add(log, 0, wxEXPAND | wxALL, 8);
  SetSizer(column);
  for (const RecordingBox& box : kRecordingBoxes)
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedOutputType(); }, box.controlId);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedBrowse(); }, IDC_BROWSE_OUTPUT);
  Bind(wxEVT_CHAR_HOOK, &CDataSetting::OnCharHook, this);
  OnInitDialog();
}

void CDataSetting::OnInitDialog() {
  AppSettings settings = LoadAppSettings(settingsFilePath_);
  folder_->ChangeValue(wxString::FromUTF8(settings.outputFolder));
  for (const RecordingBox& box : kRecordingBoxes)
    static_cast<wxCheckBox*>(FindWindow(box.controlId))
        ->SetValue(RecordingBoxTicked(settings.outputType, box.controlId));
}

void CDataSetting::OnBnClickedOutputType() {
  int mask = RecordingMaskFromBoxes(
      [this](int id) { return static_cast<wxCheckBox*>(FindWindow(id))->GetValue(); });
  recording_.outputType = static_cast<unsigned>(mask);
  platform::WritePrivateProfileString(kOptionsSection, "OUTPUT_TYPE", std::to_string(mask),
                                      settingsFilePath_);
}

void CDataSetting::OnBnClickedBrowse() {
  std::string chosen =
      platform::ChooseFolder(this, "Output directory", folder_->GetValue().utf8_string());
  if (chosen.empty()) return;
  std::string folder = WithoutFinalSlash(chosen);
  std::string testFolder = DatedFolder(folder, clock_.LocalTime());
  if (!MakeFolder(testFolder) || ::access(testFolder.c_str(), W_OK) != 0) {
    platform::MessageBox(this, kFolderUnusableText, "", platform::MB_OK);
    return;
  }
  folder_->ChangeValue(wxString::FromUTF8(folder));
  platform::WritePrivateProfileString(kOptionsSection, "OUTPUT", folder, settingsFilePath_);
}

void CDataSetting::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) return;
  event.Skip();
}

CDataSettingDialog::CDataSettingDialog(wxWindow* parent, RecordingFlags& recording,
                                       const platform::Clock& clock, std::string settingsFilePath)
    : wxDialog(parent, wxID_ANY, "Save Option") {
  page_ = new CDataSetting(this, recording, clock, std::move(settingsFilePath));
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(page_, 1, wxEXPAND);
  auto* close = new wxButton(this, wxID_CLOSE, "Close");
  column->Add(close, 0, wxALIGN_RIGHT | wxALL, 8);
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { platform::EndDialog(*this, wxID_CLOSE); });
  // The page's choices are kept as they are made: Escape and the close box close as Close does.
  platform::DismissRuns(*this, [this] { platform::EndDialog(*this, wxID_CANCEL); });
  SetSizerAndFit(column);
}
