/*
 * Carries a stream's detail text through an options dialog and back. The derived constructor
 * creates its controls, then calls LayOutFields or LayOut, and Remember if boxes are to be
 * remembered. The init event fills the fields from the detail and takes a snapshot of their texts.
 * OK compares the fields with that snapshot, builds a new text only when something changed, and
 * ends the dialog once no refusal is left.
 */
#include "stationdesk/config/CStreamOptionsDialog.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textentry.h>

#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Profile.h"
#include "stationdesk/config/TouchedBox.h"

CStreamOptionsDialog::CStreamOptionsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                           std::string detail)
    : wxDialog(parent, id, title), detail_(std::move(detail)) {}

void CStreamOptionsDialog::LayOutFields(std::initializer_list<Field> fields) {
  auto* grid = new wxFlexGridSizer(2, 4, 8);
  for (const Field& field : fields) {
    grid->Add(new wxStaticText(this, wxID_ANY, field.label), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(field.control, 1, wxEXPAND);
  }
  LayOut(grid);
}

void CStreamOptionsDialog::LayOut(wxSizer* body) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(body, 0, wxEXPAND | wxALL, 8);
  column->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(column);
  // Filling waits for the init event because FillFields is virtual and needs the derived object's
  // controls.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { Fill(); });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CStreamOptionsDialog::Remember(std::string settingsPath, std::string section,
                                    std::vector<RememberedBox> boxes) {
  settingsPath_ = std::move(settingsPath);
  section_ = std::move(section);
  remembered_ = std::move(boxes);
}

void CStreamOptionsDialog::Fill() {
  if (!detail_.empty()) FillFields(detail_);
  for (const RememberedBox& entry : remembered_) {
    std::string remembered =
        platform::GetPrivateProfileString(section_, entry.key, "", 260, settingsPath_);
    // Append extends the drop-down list only; the box goes on showing the address that came from
    // the detail.
    if (!remembered.empty()) entry.box->Append(wxString::FromUTF8(remembered));
  }
  // The snapshot comes last, so a rewording by FillFields itself does not count as an edit.
  shown_ = FieldTexts();
}

std::vector<std::string> CStreamOptionsDialog::FieldTexts() const {
  std::vector<std::string> texts;
  for (const wxWindow* child : GetChildren()) {
    // A combo box is a wxTextEntry as well, so typed text counts, not just a picked row.
    if (const auto* entry = dynamic_cast<const wxTextEntry*>(child))
      texts.push_back(entry->GetValue().utf8_string());
    else if (const auto* choice = dynamic_cast<const wxChoice*>(child))
      texts.push_back(choice->GetStringSelection().utf8_string());
  }
  return texts;
}

bool CStreamOptionsDialog::FieldsTouched() const {
  std::vector<std::string> now = FieldTexts();
  // Without a detail there is nothing to keep, so even untouched fields are built and judged.
  if (detail_.empty() || now.size() != shown_.size()) return true;
  for (size_t i = 0; i < now.size(); ++i)
    if (BoxTouched(shown_[i], now[i])) return true;
  return false;
}

void CStreamOptionsDialog::OnOK() {
  DetailResult built = FieldsTouched() ? BuildDetail() : DetailResult{{}, detail_};
  if (built.refusal.empty()) built.refusal = DetailLengthRefusal(built.text);
  if (!built.refusal.empty()) {
    platform::MessageBox(this, built.refusal, "", platform::MB_OK);
    return;
  }
  detail_ = built.text;
  for (const RememberedBox& entry : remembered_)
    platform::WritePrivateProfileString(section_, entry.key, entry.box->GetValue().utf8_string(),
                                        settingsPath_);
  platform::EndDialog(*this, wxID_OK);
}
