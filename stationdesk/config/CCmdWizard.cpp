#include "stationdesk/config/CCmdWizard.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/WindowDismiss.h"
#include "stationdesk/config/CWZProperty.h"
#include "stationdesk/config/IConfigSender.h"
#include "stationdesk/config/WizardCommands.h"

namespace {

enum WizardControl : int { IDC_SETS = 1084, IDC_LINES = 1085, IDC_APPLY = 2080 };

}  // namespace

CCmdWizard::CCmdWizard(wxWindow* parent, ConfigDialogContext& context, CPosAve& averaging,
                       std::string settingsPath)
    : wxDialog(parent, 313, "Command Wizard", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      context_(context),
      averaging_(averaging),
      settingsPath_(std::move(settingsPath)) {
  sets_ = new CMyListBox(this, IDC_SETS);
  lines_ = new CCmdListBox(this, IDC_LINES);
  auto* lists = new wxBoxSizer(wxHORIZONTAL);
  lists->Add(sets_, 1, wxEXPAND | wxALL, 8);
  lists->Add(lines_, 2, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, IDC_APPLY, "Apply"), 0, wxLEFT, 6);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(lists, 1, wxEXPAND);
  column->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizer(column);
  SetMinSize(FromDIP(wxSize(640, 320)));
  Fit();

  for (const WizardSet& set : BuiltInWizardSets()) sets_->AddItem(set.name, set.tip);
  lines_->EnableNewAndDelete(false);
  sets_->SetSelectionHandler([this](long set) { OnSetSelected(set); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedApply(); }, IDC_APPLY);
  // Escape and the close box only hide it.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
  platform::DismissRuns(*this, [this] { Hide(); });
}

void CCmdWizard::OnSetSelected(long set) {
  bool system = set >= 0 && set < static_cast<long>(BuiltInWizardSets().size());
  lines_->SetItems(WizardSetLines(static_cast<int>(set)));
  lines_->SetSystemLines(system);
  lines_->EnableNewAndDelete(!system);
}

void CCmdWizard::OnBnClickedApply() {
  // The count is read again for every line: a position dialog may come between.
  for (long row = 0; row < lines_->Count(); ++row) {
    std::string line = lines_->Text(row);
    if (WizardLineNeedsPosition(line)) {
      CWZProperty position(this, context_, averaging_, settingsPath_);
      if (platform::RunModal(position) != wxID_OK) {
        platform::MessageBox(this, kWizardCanceled, "", platform::MB_OK);
        return;
      }
      line = ReplacePositionPlaceholders(line, position.Kept());
    }
    if (!context_.sender.LinkOpen()) {
      platform::MessageBox(this, kWizardOffline, "", platform::MB_OK);
      return;
    }
    std::string command = WizardCommandText(line);
    if (command.empty()) {
      platform::MessageBox(this, "The input must not hold line breaks or control characters.", "",
                           platform::MB_OK);
      return;
    }
    context_.sender.SendText(command);
  }
}
