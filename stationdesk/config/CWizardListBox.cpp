/*
 * Runs an editable list in which a row is added empty and then named in place. New appends the row
 * and opens its label editor; when editing ends, the text is applied or refused, and a row left
 * empty is removed. Editing and Delete both ask RowGuarded first, which a derived list can
 * override. Filling the list from code does not go through that check.
 */
#include "stationdesk/config/CWizardListBox.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "platform/MessageBox.h"
#include "stationdesk/config/WizardCommands.h"

CWizardListBox::CWizardListBox(wxWindow* parent, int id, const wxString& caption)
    : wxPanel(parent, wxID_ANY) {
  list_ = new CListCtrl_ToolTipCtrl(this, id);
  new_ = new wxButton(this, wxID_ANY, "New");
  delete_ = new wxButton(this, wxID_ANY, "Delete");
  auto* head = new wxBoxSizer(wxHORIZONTAL);
  head->Add(new wxStaticText(this, wxID_ANY, caption), 1, wxALIGN_CENTER_VERTICAL);
  head->Add(new_, 0, wxLEFT, 4);
  head->Add(delete_, 0, wxLEFT, 4);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(head, 0, wxEXPAND | wxBOTTOM, 4);
  column->Add(list_, 1, wxEXPAND);
  SetSizer(column);
  new_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNewItem(); });
  delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeleteItem(); });
  list_->Bind(wxEVT_LIST_END_LABEL_EDIT, &CWizardListBox::OnLabelEdited, this);
  list_->Bind(wxEVT_LIST_ITEM_SELECTED,
              [this](wxListEvent& event) { OnSelectionChanged(event.GetIndex()); });
}

long CWizardListBox::Selected() const {
  // The result is -1 when no row is selected, which OnDeleteItem tests for.
  return list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void CWizardListBox::Select(long row) {
  // The second argument is the mask of states to change, so selection and focus are set together
  // and other states stay.
  list_->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

void CWizardListBox::SetItems(const std::vector<std::string>& texts) {
  list_->DeleteAllRows();
  for (const std::string& text : texts) list_->AppendRow(text);
}

void CWizardListBox::EnableNewAndDelete(bool enable) {
  new_->Enable(enable);
  delete_->Enable(enable);
}

bool CWizardListBox::RowGuarded(long row) const {
  return WizardRowProtected(row);
}

bool CWizardListBox::OnEndEditLabel(long row, const std::string& text) {
  // The refusal leaves the row's old text in place, since the list itself never applies the edit.
  if (RowGuarded(row)) {
    platform::MessageBox(this, kWizardEditRefused, "", platform::MB_OK);
    return false;
  }
  list_->SetItemText(row, wxString::FromUTF8(text));
  return true;
}

bool CWizardListBox::OnBeforeRemoveItem(long row) {
  if (!RowGuarded(row)) return true;
  platform::MessageBox(this, kWizardRemoveRefused, "", platform::MB_OK);
  return false;
}

void CWizardListBox::OnNewItem() {
  long row = list_->AppendRow("");
  // Selecting comes before editing, so OnSelectionChanged already sees the new row while its text
  // is still empty.
  Select(row);
  list_->EditLabel(row);
}

void CWizardListBox::OnDeleteItem() {
  long row = Selected();
  if (row < 0 || !OnBeforeRemoveItem(row)) return;
  list_->DeleteRow(row);
}

void CWizardListBox::OnLabelEdited(wxListEvent& event) {
  // The text is set here or not at all.
  event.Veto();
  long row = event.GetIndex();
  // A cancelled edit applies nothing but still reaches DropIfEmpty, so pressing Escape on a new
  // row removes it.
  if (!event.IsEditCancelled()) OnEndEditLabel(row, event.GetLabel().utf8_string());
  DropIfEmpty(row);
}

// A new row that got no text goes again.
void CWizardListBox::DropIfEmpty(long row) {
  // Deletion is put off with CallAfter because the list is still handling the end of the edit. An
  // older row whose text was cleared goes the same way.
  if (row >= 0 && row < Count() && Text(row).empty())
    CallAfter([this, row] {
      // Rows may have changed by the time this runs, so number and text are tested again.
      if (row < Count() && Text(row).empty()) list_->DeleteRow(row);
    });
}
