#pragma once
// An editable list of the command wizard with "New" and "Delete" buttons. The first two rows
// are the system's: editing or removing them is refused.

#include <wx/button.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "stationdesk/config/CListCtrl_ToolTipCtrl.h"

class CWizardListBox : public wxPanel {
 public:
  CWizardListBox(wxWindow* parent, int id, const wxString& caption);

  long Count() const { return list_->GetItemCount(); }
  std::string Text(long row) const { return list_->RowText(row); }
  long Selected() const;
  void Select(long row);
  void SetItems(const std::vector<std::string>& texts);
  long AddItem(const std::string& text, const std::string& tip = "") {
    return list_->AppendRow(text, tip);
  }
  // New and Delete may be used.
  void EnableNewAndDelete(bool enable);

  // A typed text for a row: applied, or refused with a message (false).
  bool OnEndEditLabel(long row, const std::string& text);
  // False (with a message) when the row must stay.
  bool OnBeforeRemoveItem(long row);
  void OnNewItem();
  void OnDeleteItem();

  CListCtrl_ToolTipCtrl& List() { return *list_; }
  wxButton& NewButton() { return *new_; }

 protected:
  virtual bool RowGuarded(long row) const;
  virtual void OnSelectionChanged(long /*row*/) {}

 private:
  void OnLabelEdited(wxListEvent& event);
  void DropIfEmpty(long row);

  CListCtrl_ToolTipCtrl* list_ = nullptr;
  wxButton* new_ = nullptr;
  wxButton* delete_ = nullptr;
};
