#include "stationdesk/config/CConnectionSettings.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "stationdesk/config/CNtripClientOptions.h"
#include "stationdesk/config/CSerialOptions.h"
#include "stationdesk/config/CTCPClientOptions.h"
#include "stationdesk/config/CTCPSOPDialog.h"
#include "stationdesk/config/StreamDetailText.h"
#include "stationdesk/config/TouchedBox.h"

namespace {

enum ConnectionSettingsControl : int { IDC_TYPE = 1028, IDC_FORMAT = 1029, IDC_DETAIL = 1037 };

// Runs an option dialog on the detail text; its text on OK.
template <typename Dialog, typename... Extra>
bool RunOptions(wxWindow* parent, std::string& detail, Extra&&... extra) {
  Dialog dialog(parent, detail, std::forward<Extra>(extra)...);
  if (platform::RunModal(dialog) != wxID_OK) return false;
  detail = dialog.Detail();
  return true;
}

}  // namespace

CConnectionSettings::CConnectionSettings(wxWindow* parent, int kind, uint8_t type, uint8_t format,
                                         std::string detail, std::string settingsPath)
    : wxDialog(parent, 318, "Connection Settings"),
      kind_(kind),
      type_(type),
      format_(format),
      detail_(std::move(detail)),
      settingsPath_(std::move(settingsPath)) {
  types_ = new wxChoice(this, IDC_TYPE, wxDefaultPosition, wxSize(160, -1));
  formats_ = new wxChoice(this, IDC_FORMAT, wxDefaultPosition, wxSize(160, -1));
  auto* grid = new wxFlexGridSizer(3, 4, 8);
  grid->Add(new wxStaticText(this, wxID_ANY, "Stream Type"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(types_, 1, wxEXPAND);
  grid->Add(new wxButton(this, IDC_DETAIL, "...", wxDefaultPosition, wxSize(36, -1)));
  grid->Add(new wxStaticText(this, wxID_ANY, "Format"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(formats_, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 0, wxEXPAND | wxALL, 8);
  column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Fill(); });
  Bind(
      wxEVT_CHOICE, [this](wxCommandEvent&) { OnCbnSelchangeStreamType(); }, IDC_TYPE);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedDetail(); }, IDC_DETAIL);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CConnectionSettings::Fill() {
  const StreamKindInfo* info = StreamKindOf(kind_);
  if (!info) return;
  SetTitle(info->caption);
  types_->Clear();
  formats_->Clear();
  for (size_t i = 0; i < info->types.size(); ++i) {
    types_->Append(info->types[i].label);
    if (info->types[i].type == type_) types_->SetSelection(static_cast<int>(i));
  }
  if (kind_ == KindBaseInput && type_ == StreamNone) FindWindow(IDC_DETAIL)->Enable(false);
  formats_->Append(info->format);
  if (format_ == info->formatCode) formats_->SetSelection(0);
  shownType_ = types_->GetSelection();
  shownFormat_ = formats_->GetSelection();
  shownDetail_ = detail_;
}

void CConnectionSettings::OnCbnSelchangeStreamType() {
  bool chosen = types_->GetSelection() > 0;
  FindWindow(IDC_DETAIL)->Enable(chosen);
  if (!chosen) formats_->SetSelection(wxNOT_FOUND);
  type_ = StreamNone;
  format_ = 0;
  detail_.clear();
}

void CConnectionSettings::OnBnClickedDetail() {
  switch (OptionsFor(kind_, types_->GetSelection())) {
    case StreamOptions::Serial:
      RunOptions<CSerialOptions>(this, detail_);
      break;
    case StreamOptions::TcpClient:
      RunOptions<CTCPClientOptions>(this, detail_, settingsPath_);
      break;
    case StreamOptions::TcpServer:
      RunOptions<CTCPSOPDialog>(this, detail_);
      break;
    case StreamOptions::NtripClient:
      RunOptions<CNtripClientOptions>(this, detail_, settingsPath_);
      break;
    case StreamOptions::None:
      break;
  }
}

void CConnectionSettings::OnOK() {
  if (types_->GetSelection() == shownType_ && formats_->GetSelection() == shownFormat_ &&
      !BoxTouched(shownDetail_, detail_)) {
    platform::EndDialog(*this, wxID_OK);
    return;
  }
  StreamAccept accepted = AcceptStreamSettings(
      kind_, types_->GetSelection(), formats_->GetSelection() != wxNOT_FOUND, format_, detail_);
  if (!accepted.refusal.empty()) {
    platform::MessageBox(this, accepted.refusal, "", platform::MB_OK);
    return;
  }
  type_ = accepted.type;
  format_ = accepted.format;
  platform::EndDialog(*this, wxID_OK);
}
