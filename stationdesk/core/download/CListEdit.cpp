#include "stationdesk/core/download/CListEdit.h"

#include "stationdesk/core/download/CEditListCtrl.h"

CListEdit::CListEdit(wxWindow* list)
    : wxTextCtrl(list, kWindowId, "", wxDefaultPosition, wxDefaultSize,
                 wxBORDER_SIMPLE | wxTE_PROCESS_ENTER | wxHSCROLL) {
  Hide();
  Bind(wxEVT_KILL_FOCUS, &CListEdit::OnKillFocus, this);
  // Enter ends the edit as leaving the cell does.
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { GetParent()->SetFocus(); });
}

void CListEdit::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (!IsShown()) return;
  Hide();
  // WM_LIST_EDIT_DONE: posted, so the list handles it after the focus change is over.
  if (auto* list = dynamic_cast<CEditListCtrl*>(GetParent()))
    list->CallAfter(&CEditListCtrl::OnEndEdit);
}
