#include "stationdesk/core/download/CListEdit.h"

#include "stationdesk/core/download/CEditListCtrl.h"

CListEdit::CListEdit(CEditListCtrl& list)
    : wxTextCtrl(&list, kWindowId, "", wxDefaultPosition, wxDefaultSize,
                 wxBORDER_SIMPLE | wxTE_PROCESS_ENTER | wxHSCROLL),
      list_(list) {
  Hide();
  Bind(wxEVT_KILL_FOCUS, &CListEdit::OnKillFocus, this);
  // Enter ends the edit as leaving the cell does.
  Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { list_.FinishEdit(); });
}

void CListEdit::OnKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (!IsShown()) return;
  Hide();
  // WM_LIST_EDIT_DONE: posted, so the list handles it after the focus change is over.
  list_.CallAfter([&list = list_, edit = list_.OpenEdit()] { list.OnEndEdit(edit); });
}
